#include "startup/CommandLine.h"

#include "ProgramInfo.h"
#include "startup/Translations.h"
#include "zoom/ZoomRange.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>

#include <cstdio>
#include <vector>

namespace {

QString tryHelp(const QString& program)
{
    return QCoreApplication::translate("CommandLine", "詳しくは '%1 --help' を見てください。").arg(program)
        + QLatin1Char('\n');
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "マスコットが応援する小さなスロットゲーム。"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption zoom(
        QStringLiteral("zoom"),
        QCoreApplication::translate("CommandLine", "ウィンドウを N 倍の大きさで表示する（%1～%2）。")
            .arg(kFewestZoom)
            .arg(kMostZoom),
        QStringLiteral("N"));
    parser.addOption(zoom);
    // Qt's own options for any Qt program (-platform, -display, -style ...) still reach Qt.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* name : {"platform", "platformtheme", "platformpluginpath", "plugin", "display", "style",
                             "stylesheet", "qwindowgeometry", "qwindowtitle", "qwindowicon"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    QCommandLineOption reverse(QStringLiteral("reverse"));
    reverse.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(reverse);

    CommandLine result;
    const QString program = QStringLiteral(POTESLOT_PROGRAM);
    if (!parser.parse(arguments)) {
        result.error = program + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n') + tryHelp(program);
        result.exitCode = kUsageExitCode;
        return result;
    }
    if (parser.isSet(help)) {
        result.output = parser.helpText();
        result.exitCode = 0;
        return result;
    }
    if (parser.isSet(version)) {
        result.output = program + QStringLiteral(" " POTESLOT_RELEASE "\n");
        result.exitCode = 0;
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error = program + QStringLiteral(": ")
            + QCoreApplication::translate("CommandLine", "余計な引数 '%1' があります")
                  .arg(parser.positionalArguments().first())
            + QLatin1Char('\n') + tryHelp(program);
        result.exitCode = kUsageExitCode;
        return result;
    }
    if (parser.isSet(zoom)) {
        const QString text = parser.value(zoom);
        bool number = false;
        const int n = text.toInt(&number);
        if (!number || !isZoomInRange(n)) {
            result.error = program + QStringLiteral(": ")
                + QCoreApplication::translate("CommandLine",
                                              "--zoom には %1 から %2 までの整数を指定してください。'%3' は使えません")
                      .arg(kFewestZoom)
                      .arg(kMostZoom)
                      .arg(text)
                + QLatin1Char('\n') + tryHelp(program);
            result.exitCode = kUsageExitCode;
            return result;
        }
        result.zoom = n;
    }
    return result;
}

CommandLine readCommandLine(int argc, char* argv[])
{
    CommandLine result;
    if (argc <= 1)
        return result;  // the usual start from the menu: nothing to read, no time spent on it
    {
        // A core application for the parser alone: it needs no display, so help and version
        // work where no window can open. It is gone before the real application is made.
        // The help's usage line names the program as the user types it, not the path it runs from.
        std::vector<char*> args(argv, argv + argc);
        char name[] = POTESLOT_PROGRAM;
        args[0] = name;
        int coreArgc = argc;
        QCoreApplication core(coreArgc, args.data());
        // Help and mistakes in the language the windows will speak.
        installTranslations(chooseLanguage(QLocale::system().uiLanguages()));
        result = parseCommandLine(QCoreApplication::arguments());
    }
    std::fputs(result.output.toLocal8Bit().constData(), stdout);
    std::fputs(result.error.toLocal8Bit().constData(), stderr);
    std::fflush(stdout);
    return result;
}
