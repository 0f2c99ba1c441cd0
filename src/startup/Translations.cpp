#include "startup/Translations.h"

#include <QAccessibleObject>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Where the build puts the program's own translations among its resources.
constexpr char kOwnTranslations[] = ":/i18n";

std::vector<std::unique_ptr<QTranslator>>& installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

void install(std::unique_ptr<QTranslator> translator)
{
    QCoreApplication::installTranslator(translator.get());
    installed().push_back(std::move(translator));
}

void load(const QString& file, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(file, folder))
        install(std::move(translator));
}

// Debian's Japanese translation of Qt 6.4 lacks the two lines of --help for the help options
// themselves; every other line of the help and every command-line mistake comes from it.
class QtHelpInJapanese : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        static constexpr std::array<std::pair<const char*, const char*>, 2> kLines = {{
            {"Displays help on commandline options.", "コマンドラインオプションのヘルプを表示する。"},
            {"Displays help including Qt specific options.", "Qt 固有のオプションを含むヘルプを表示する。"},
        }};
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return QString();
        for (const auto& [english, japanese] : kLines)
            if (qstrcmp(sourceText, english) == 0)
                return QString::fromUtf8(japanese);
        return QString();
    }
    bool isEmpty() const override { return false; }
};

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
        install(std::make_unique<QtHelpInJapanese>());
    }
}
