#pragma once

// What a test needs of the machine beyond the build, checked as it starts: without it the test is
// skipped with the package that brings it, as tests/support/needs.sh does for the scripts, never
// failed for what a machine lacks.

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QString>
#ifdef QT_GUI_LIB
#include <QFontDatabase>
#endif

#include <gtest/gtest.h>

namespace support {

// Qt's own texts in another language (qtbase_ja: its buttons, its command-line lines).
inline bool hasQtTranslation(const QString& name)
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + name
                         + QStringLiteral(".qm"));
}

// A display platform Qt loads as a plugin (wayland: qt6-wayland).
inline bool hasQtPlatform(const QString& name)
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libq%1*.so").arg(name)}, QDir::Files).isEmpty();
}

#ifdef QT_GUI_LIB
// The designed look is measured in IPAPGothic; any other face has other metrics and glyphs.
inline bool hasDesignFont() { return QFontDatabase::families().contains(QStringLiteral("IPAPGothic")); }
#endif

}  // namespace support

#define NEEDS_QT_TRANSLATION(name)                                                                                     \
    do {                                                                                                               \
        if (!support::hasQtTranslation(QStringLiteral(name)))                                                          \
            GTEST_SKIP() << "skipped: Qt's " name ".qm not installed (qt6-translations-l10n)";                         \
    } while (false)

#define NEEDS_QT_PLATFORM(name, package)                                                                               \
    do {                                                                                                               \
        if (!support::hasQtPlatform(QStringLiteral(name)))                                                             \
            GTEST_SKIP() << "skipped: Qt's " name " platform not installed (" package ")";                             \
    } while (false)

#define NEEDS_DESIGN_FONT()                                                                                            \
    do {                                                                                                               \
        if (!support::hasDesignFont())                                                                                 \
            GTEST_SKIP() << "skipped: IPAPGothic not installed (fonts-ipafont-gothic)";                                \
    } while (false)
