/*
 * Picks Japanese or English from the system's ordered list of interface languages and installs the
 * matching translators on the application object. The choice depends on the list alone, so
 * installTranslations only feeds it the locale's languages and loads what the answer calls for.
 * The application object has to exist first, since it owns the translators.
 */
#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Where the build puts the program's own translations among its resources.
constexpr char kOwnTranslations[] = ":/i18n";

void load(const QString& file, const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    // A file that cannot be loaded is not an error: the translator is dropped and start-up goes
    // on.
    if (translator->load(file, folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

InterfaceLanguage chooseLanguage(const QStringList& uiLanguages)
{
    // The first entry that settles the matter wins and other languages are passed over: "fr-FR",
    // "en-US" gives English.
    for (const QString& name : uiLanguages) {
        if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
            return InterfaceLanguage::Japanese;
        // "en", "en-GB", "en_US.UTF-8": the language is what comes before the region.
        const QString language = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (language == QLatin1String("ja"))
            return InterfaceLanguage::Japanese;
        if (language == QLatin1String("en"))
            return InterfaceLanguage::English;
    }
    return InterfaceLanguage::Japanese;
}

InterfaceLanguage installTranslations()
{
    const InterfaceLanguage language = chooseLanguage(QLocale::system().uiLanguages());
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == InterfaceLanguage::English) {
        load(QStringLiteral("poteslot_en"), QString::fromLatin1(kOwnTranslations));
        load(QStringLiteral("qtbase_en"), qtFolder);
    } else {
        load(QStringLiteral("qtbase_ja"), qtFolder);
    }
    return language;
}
