#include "startup/CommandLine.h"

#include "ProgramInfo.h"
#include "startup/HeldStartUpOutput.h"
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

// Qt's own options for every Qt program: Qt takes them when the application object is made, so
// they are accepted here and listed by --help-all only. A session manager restarts the game with
// -session (and -name when the program was started under another name).
struct QtOption {
    const char* name;
    const char* value;  // null for a plain switch
    const char* help;
};
constexpr QtOption kQtOptions[] = {
    {"platform", "platformName[:options]", "Qt's display platform: xcb, wayland, offscreen, ..."},
    {"platformpluginpath", "path", "Where Qt looks for its display platforms."},
    {"platformtheme", "theme", "Qt's platform theme."},
    {"plugin", "plugin", "One more Qt plugin to load."},
    {"display", "display", "The X display to open, in place of $DISPLAY."},
    {"name", "name", "The instance name the X window manager knows the window by."},
    {"visual", "id", "The X visual to draw with."},
    {"nograb", nullptr, "Never grab the mouse (X)."},
    {"dograb", nullptr, "Grab the mouse even under a debugger (X)."},
    {"qwindowgeometry", "geometry", "Where the window goes, in X's form: +X+Y."},
    {"geometry", "geometry", "The same as --qwindowgeometry (X)."},
    {"qwindowtitle", "title", "The window's title."},
    {"title", "title", "The same as --qwindowtitle (X)."},
    {"qwindowicon", "icon", "The window's icon."},
    {"icon", "icon", "The same as --qwindowicon (X)."},
    {"session", "session", "Restores the game from an earlier desktop session."},
    {"style", "style", "Qt's widget style."},
    {"stylesheet", "file", "A Qt style sheet to apply."},
    {"widgetcount", nullptr, "At the end, how many widgets were left (a debugging aid)."},
    {"reverse", nullptr, "Lays the windows out right to left (a debugging aid)."},
};

enum class QtOptions { Hidden, Listed };

void addQtOptions(QCommandLineParser& parser, QtOptions shown)
{
    for (const QtOption& o : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(o.name), QString::fromLatin1(o.help),
                                  o.value ? QString::fromLatin1(o.value) : QString());
        if (shown == QtOptions::Hidden)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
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
    // Qt's options are written with one dash (-platform, -session ...), as Qt reads them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addQtOptions(parser, QtOptions::Hidden);

    CommandLine result;
    const QString program = QStringLiteral(POTESLOT_PROGRAM);
    if (!parser.parse(arguments)) {
        result.error = program + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n') + tryHelp(program);
        result.exitCode = kUsageExitCode;
        return result;
    }
    if (parser.isSet(QStringLiteral("help-all"))) {
        // The same help with Qt's options listed beside the game's own.
        QCommandLineParser all;
        all.setApplicationDescription(parser.applicationDescription());
        all.addHelpOption();
        all.addVersionOption();
        all.addOption(zoom);
        addQtOptions(all, QtOptions::Listed);
        result.output = all.helpText();
        result.exitCode = 0;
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
        // Out of descriptors, the core application's event loop cannot be made: one line says so.
        const HeldStartUpOutput held;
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
