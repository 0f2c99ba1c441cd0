#pragma once

// What a widget test needs of the machine beyond the build, checked as it starts: without it the
// test is skipped with the package to install, as tests/support/needs.sh does for the scripts,
// never failed for a machine's lack.

#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QString>

#include <gtest/gtest.h>

namespace support {

// The designed look is measured in IPAPGothic (fonts-ipafont-gothic); any other face has other
// metrics, so layouts and pixels differ.
inline bool hasDesignFont() { return QFontDatabase::families().contains(QStringLiteral("IPAPGothic")); }

// Qt's own texts in another language come from qt6-translations-l10n.
inline bool hasQtTranslation(const QString& name)
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + name + QStringLiteral(".qm"));
}

}  // namespace support

#define NEEDS_DESIGN_FONT()                                                                       \
    do {                                                                                          \
        if (!support::hasDesignFont())                                                            \
            GTEST_SKIP() << "skipped: IPAPGothic not installed (fonts-ipafont-gothic)";           \
    } while (false)

#define NEEDS_QT_TRANSLATION(name)                                                                \
    do {                                                                                          \
        if (!support::hasQtTranslation(QStringLiteral(name)))                                     \
            GTEST_SKIP() << "skipped: Qt's " name ".qm not installed (qt6-translations-l10n)";    \
    } while (false)
