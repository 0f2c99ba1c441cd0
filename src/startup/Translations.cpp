#include "startup/Translations.h"

#include <QAccessibleObject>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

// Where the build puts the program's own translations among its resources.
constexpr char kOwnTranslations[] = ":/i18n";

std::vector<std::unique_ptr<QTranslator>>& installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

void load(const QString& file, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, folder))
        return;
    QCoreApplication::installTranslator(translator.get());
    installed().push_back(std::move(translator));
}

// The program as a screen reader names it among the running applications: Qt takes the
// application name, which stays the Japanese one whatever the language (it also names the
// program's folders), so the name is given here in the interface's language instead.
class TranslatedApplication : public QAccessibleApplication {
public:
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QCoreApplication::translate("TForm1", "ぽてまるスロット");
        return QAccessibleApplication::text(t);
    }
};

QAccessibleInterface* applicationInterface(const QString&, QObject* object)
{
    return object && object == QCoreApplication::instance() ? new TranslatedApplication : nullptr;
}

}  // namespace

InterfaceLanguage chooseLanguage(const QStringList& uiLanguages)
{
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
    installTranslations(language);
    QAccessible::installFactory(applicationInterface);
    return language;
}

void installTranslations(InterfaceLanguage language)
{
    for (const auto& translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();

    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == InterfaceLanguage::English) {
        load(QStringLiteral("poteslot_en"), QString::fromLatin1(kOwnTranslations));
        load(QStringLiteral("qtbase_en"), qtFolder);
    } else {
        load(QStringLiteral("qtbase_ja"), qtFolder);
    }
}
