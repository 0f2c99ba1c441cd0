// The real program started from a shell: its options, its mistakes and a missing display, each
// run as its own process with the display variables the case gives and nothing else of the
// caller's display.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/Needs.h"
#include "support/ScratchSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <linux/close_range.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Generous: a start-up on a busy machine, under a sanitizer, must not fail the test.
constexpr int kRunMs = 30000;

// Given as this test's only argument, it starts Qt and ends: what it wrote on stderr then is what
// Qt says of itself in that environment.
constexpr char kQtNoticesOnly[] = "--qt-notices-only";

struct Outcome {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;  // the program's own lines, Qt's notices taken out
    QString qtSaid;  // those notices
    std::string log() const
    {
        return ("stdout:\n" + out + "\nstderr:\n" + err + "\nQt's notices taken out of stderr:\n" + qtSaid)
            .toStdString();
    }
};

struct Finished {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

// Starts the program with no display of the caller's and a settings folder of its own; `display` adds the variables a case needs.
// inChild runs in the new process just before the program starts, as a launcher's set-up would.
Finished start(const QString& program, const QStringList& arguments, const QProcessEnvironment& display,
               const std::function<void()>& inChild)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratchSettingsFolder());
    for (const QString& key : display.keys())
        env.insert(key, display.value(key));
    QProcess process;
    process.setProcessEnvironment(env);
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(program, arguments);
    Finished result;
    if (!process.waitForFinished(kRunMs)) {
        process.kill();
        process.waitForFinished(kRunMs);
        result.err = QStringLiteral("(still running: killed)\n");
    }
    result.exitCode = process.exitCode();
    result.status = process.exitStatus();
    result.out += QString::fromUtf8(process.readAllStandardOutput());
    result.err += QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Qt has notices of its own on stderr that no program of it can keep back: Qt 6.8 tells of a
// locale that is not UTF-8 each time an application object is made. They are learnt from a Qt
// program that says nothing itself, this test, started in the same environment, and taken out
// of what the program wrote, wherever they stand; every other line on stderr is checked.
Outcome run(const char* program, const QStringList& arguments, const QProcessEnvironment& display = {},
            const std::function<void()>& inChild = {})
{
    const Finished quiet
        = start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kQtNoticesOnly)}, display, {});
    const Finished r = start(QString::fromUtf8(program), arguments, display, inChild);
    Outcome result{r.exitCode, r.status, r.out, r.err, {}};
    if (quiet.status == QProcess::NormalExit && quiet.exitCode == 0 && !quiet.err.isEmpty()) {
        const qsizetype before = result.err.size();
        result.err.remove(quiet.err);
        if (result.err.size() != before)
            result.qtSaid = quiet.err;
    }
    return result;
}

QProcessEnvironment env(std::initializer_list<std::pair<const char*, QString>> values)
{
    QProcessEnvironment e;
    for (const auto& [key, value] : values)
        e.insert(QString::fromLatin1(key), value);
    return e;
}

// With no display anywhere, so a case that tried to open the window would end with status 1.
struct OptionCase {
    QStringList arguments;
    int exitCode;
    const char* stdoutHas;  // empty: stdout stays empty
    const char* stderrHas;  // empty: stderr stays empty
};

// Runs each case in the interface language given; a mistake always says where to find help.
void expectAnswers(const char* language, const std::vector<OptionCase>& cases, const char* tryHelp)
{
    for (const OptionCase& c : cases) {
        const std::string what = std::string(language) + ": " + c.arguments.join(' ').toStdString();
        const Outcome r = run(POTESLOT_PROGRAM, c.arguments, env({{"LANGUAGE", QString::fromLatin1(language)}}));
        EXPECT_EQ(r.status, QProcess::NormalExit) << what << "\n" << r.log();
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.log();
        if (*c.stdoutHas)
            EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.stdoutHas))) << what << "\n" << r.log();
        else
            EXPECT_TRUE(r.out.isEmpty()) << what << "\n" << r.log();
        if (*c.stderrHas) {
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.stderrHas))) << what << "\n" << r.log();
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(tryHelp))) << what << "\n" << r.log();
        } else {
            EXPECT_TRUE(r.err.isEmpty()) << what << "\n" << r.log();
        }
    }
}

TEST(CommandLine, AnswersWithoutADisplayAndRefusesMistakesWithStatusTwo)
{
    const std::vector<OptionCase> cases = {
        {{"--help"}, 0, "Usage: poteslot [options]", ""},
        {{"--help"}, 0, "--zoom <N>", ""},
        {{"-h"}, 0, "--version", ""},
        // --help-all lists Qt's options beside the game's own, and starts nothing.
        {{"--help-all"}, 0, "--zoom <N>", ""},
        {{"--help-all"}, 0, "--session <session>", ""},
        {{"--help-all", "--zoom", "9"}, 0, "--platform <platformName[:options]>", ""},
        {{"--version"}, 0, "poteslot " POTESLOT_RELEASE "\n", ""},
        {{"-v"}, 0, "poteslot " POTESLOT_RELEASE "\n", ""},
        {{"--bogus"}, 2, "", "poteslot: Unknown option 'bogus'."},
        {{"-x"}, 2, "", "Unknown option 'x'"},
        {{"--zoom"}, 2, "", "Missing value after '--zoom'"},
        {{"--zoom", "0"}, 2, "", "--zoom takes a whole number from 1 to 4, not '0'"},
        {{"--zoom", "5"}, 2, "", "--zoom takes a whole number from 1 to 4, not '5'"},
        {{"--zoom=two"}, 2, "", "not 'two'"},
        {{"--zoom", "2.5"}, 2, "", "not '2.5'"},
        {{"-session"}, 2, "", "Missing value after '-session'"},
        {{"saved-game.txt"}, 2, "", "unexpected argument 'saved-game.txt'"},
        // Help wins over a mistake in another option only when the parse itself succeeds.
        {{"--help", "--zoom", "9"}, 0, "Usage:", ""},
    };
    expectAnswers("en", cases, "Try 'poteslot --help'");
}

// Under Japanese the help and the mistakes are Japanese, Qt's own lines among them.
TEST(CommandLine, SpeaksTheInterfaceLanguage)
{
    NEEDS_QT_TRANSLATION("qtbase_ja");
    const std::vector<OptionCase> cases = {
        {{"--help"}, 0, "使い方: poteslot [オプション]", ""},
        {{"--help"}, 0, "コマンドラインオプションのヘルプを表示する。", ""},
        {{"--help"}, 0, "ウィンドウを N 倍の大きさで表示する（1～4）。", ""},
        {{"--help"}, 0, "--zoom <N>", ""},
        {{"--version"}, 0, "poteslot " POTESLOT_RELEASE "\n", ""},
        {{"--bogus"}, 2, "", "poteslot: 'bogus' は未知のオプションです。"},
        {{"--zoom"}, 2, "", "'--zoom' の後の値が欠けています。"},
        {{"--zoom", "5"}, 2, "", "poteslot: --zoom には 1 から 4 までの整数を指定してください。'5' は使えません"},
        {{"saved-game.txt"}, 2, "", "poteslot: 余計な引数 'saved-game.txt' があります"},
    };
    expectAnswers("ja", cases, "詳しくは 'poteslot --help' を見てください。");
}

// The manual page names every option --help lists.
TEST(CommandLine, TheManualPageNamesEveryOption)
{
    QFile page(QStringLiteral(POTESLOT_MANUAL_PAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(page.readAll());
    const Outcome help = run(POTESLOT_PROGRAM, {QStringLiteral("--help")});
    int options = 0;
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("--([a-z][a-z-]*)")).globalMatch(help.out)) {
        ++options;
        // Every hyphen in a manual page is written \-.
        QString name = m.captured(1);
        name.replace(QLatin1Char('-'), QStringLiteral("\\-"));
        EXPECT_TRUE(manual.contains(QStringLiteral("\\-\\-") + name)) << "--" << m.captured(1).toStdString();
    }
    EXPECT_GE(options, 4) << help.log();  // --help, --help-all, --version, --zoom
}

// Where no window can open, one line says what failed and the status is 1, not Qt's abort.
struct NoDisplayCase {
    const char* what;
    QStringList arguments;
    QProcessEnvironment display;
    std::function<void()> inChild;
    const char* says;
    const char* saysNot;  // what a line about the wrong display would name
};

void expectOneLineAndStatusOne(const NoDisplayCase& c)
{
    const Outcome r = run(POTESLOT_PROGRAM, c.arguments, c.display, c.inChild);
    EXPECT_EQ(r.status, QProcess::NormalExit) << c.what << "\n" << r.log();
    EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.log();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("poteslot: "))) << c.what << "\n" << r.log();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.what << "\n" << r.log();
    if (*c.saysNot) {
        EXPECT_FALSE(r.err.contains(QString::fromUtf8(c.saysNot))) << c.what << "\n" << r.log();
    }
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << c.what << ": not one line\n" << r.log();
    EXPECT_TRUE(r.out.isEmpty()) << c.what << "\n" << r.log();
}

TEST(NoDisplay, OneLineSaysWhatFailedAndStatusOne)
{
    QTemporaryDir runtime;  // a private, empty runtime folder: no Wayland socket in it
    ASSERT_TRUE(runtime.isValid());
    const QString dir = runtime.path();
    // As `ulimit -n 4` in a shell: the standard three and one more. What the test runner left
    // open is closed at the program's start, as a shell would have it.
    const auto fewFiles = [](rlim_t most) {
        return [most] {
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            const rlimit limit{most, most};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        };
    };
    // No X server listens on these: the private runtime folder is no X folder, and display
    // numbers that high are not in use.
    const NoDisplayCase cases[] = {
        {"nothing set", {}, env({{"XDG_RUNTIME_DIR", dir}}), {}, "neither DISPLAY nor WAYLAND_DISPLAY is set", ""},
        {"an X display nobody serves",
         {},
         env({{"XDG_RUNTIME_DIR", dir}, {"DISPLAY", ":65000"}}),
         {},
         "cannot open the X display :65000",
         ""},
        {"-display names another one",
         {"-display", ":65001"},
         env({{"XDG_RUNTIME_DIR", dir}, {"DISPLAY", ":65000"}}),
         {},
         "cannot open the X display :65001",
         ":65000"},
        {"a platform Qt does not have",
         {"-platform", "bogus"},
         env({{"XDG_RUNTIME_DIR", dir}, {"DISPLAY", ":65000"}}),
         {},
         "Qt has no display platform \"bogus\" (it has ",
         "DISPLAY"},
        {"four open files at most",
         {},
         env({{"XDG_RUNTIME_DIR", dir}, {"DISPLAY", ":65000"}}),
         fewFiles(4),
         "too many open files to start the program (the limit is 4, ulimit -n)",
         "display"},
        // The command line is read before the display opens, by a core application of its own.
        {"five open files at most, asked for the version",
         {"--version"},
         env({{"XDG_RUNTIME_DIR", dir}, {"DISPLAY", ":65000"}}),
         fewFiles(5),
         "too many open files to start the program (the limit is 5, ulimit -n)",
         "GLib"},
        {"five open files at most, with a zoom",
         {"--zoom", "2"},
         env({{"XDG_RUNTIME_DIR", dir}, {"QT_QPA_PLATFORM", "offscreen"}}),
         fewFiles(5),
         "too many open files to start the program (the limit is 5, ulimit -n)",
         "GLib"},
        {"four open files at most, with a wrong option",
         {"--bogus"},
         env({{"XDG_RUNTIME_DIR", dir}, {"QT_QPA_PLATFORM", "offscreen"}}),
         fewFiles(4),
         "too many open files to start the program (the limit is 4, ulimit -n)",
         "GLib"},
    };
    for (const auto& c : cases)
        expectOneLineAndStatusOne(c);
}

TEST(NoDisplay, AWaylandDisplayNobodyServesIsOneLineAndStatusOne)
{
    NEEDS_QT_PLATFORM("wayland", "qt6-wayland");
    QTemporaryDir runtime;  // no Wayland socket in it
    ASSERT_TRUE(runtime.isValid());
    expectOneLineAndStatusOne(
        {"a Wayland display nobody serves",
         {},
         env({{"XDG_RUNTIME_DIR", runtime.path()}, {"WAYLAND_DISPLAY", "nobody-here"}, {"QT_QPA_PLATFORM", "wayland"}}),
         {},
         "cannot connect to the Wayland display nobody-here",
         ""});
}

// A valid command line reaches the game: the self-playing copy draws both windows and quits.
TEST(CommandLine, AValidLineStartsTheGame)
{
    // Qt's own options for any Qt program still reach Qt: a desktop session restores the game with
    // -session (and -name when it was started under another name).
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"--zoom", "1"}, QStringList{"--zoom=4"},
          QStringList{"-platform", "offscreen", "-reverse"},
          QStringList{"-session", "10a7f3c2e9000170000000100000_1_2"},
          QStringList{"-session", "10a7f3c2e9_1_2", "-name", "poteslot-2", "-geometry", "+10+20"},
          QStringList{"-title", "Slot", "-style", "Fusion", "-widgetcount"}}) {
        const Outcome r = run(POTESLOT_AUTOPLAY_PROGRAM, arguments,
                              env({{"QT_QPA_PLATFORM", "offscreen"}, {"POTESLOT_AUTOPLAY", "fonts"}}));
        const std::string what = arguments.join(' ').toStdString();
        EXPECT_EQ(r.status, QProcess::NormalExit) << what << "\n" << r.log();
        EXPECT_EQ(r.exitCode, 0) << what << "\n" << r.log();
        EXPECT_TRUE(r.out.contains(QStringLiteral("drawn: "))) << what << "\n" << r.log();
    }
}

// QT_SCALE_FACTOR scales every window: a factor of 0 or less is said and dropped, a fraction is
// rounded to a whole number as the screen's own factor is, so the pixel art stays even.
TEST(ScaleFactor, NonsenseIsDroppedAndFractionsAreRoundedToWholeNumbers)
{
    QTemporaryDir config;  // no remembered zoom of the caller's
    ASSERT_TRUE(config.isValid());
    const struct {
        const char* factor;
        int width;  // of the main window as drawn, 166 at its own size
        bool said;
    } cases[] = {
        {"0", 166, true},    {"-1", 166, true},   {"-0.5", 166, true}, {"inf", 166, true},  {"0.4", 166, false},
        {"1.4", 166, false}, {"1.5", 332, false}, {"2", 332, false},   {"2.6", 498, false}, {"banana", 166, false},
    };
    for (const auto& c : cases) {
        const Outcome r = run(POTESLOT_AUTOPLAY_PROGRAM, {},
                              env({{"QT_QPA_PLATFORM", "offscreen"},
                                   {"POTESLOT_AUTOPLAY", "fonts"},
                                   {"XDG_CONFIG_HOME", config.path()},
                                   {"QT_SCALE_FACTOR", QString::fromLatin1(c.factor)}}));
        const std::string what = std::string("QT_SCALE_FACTOR=") + c.factor;
        EXPECT_EQ(r.status, QProcess::NormalExit) << what << "\n" << r.log();
        EXPECT_EQ(r.exitCode, 0) << what << "\n" << r.log();
        EXPECT_TRUE(r.out.contains(QStringLiteral("drawn: %1x").arg(c.width))) << what << "\n" << r.log();
        const QString message = QStringLiteral("poteslot: QT_SCALE_FACTOR=%1 is no scale factor").arg(c.factor);
        EXPECT_EQ(r.err.count(message), c.said ? 1 : 0) << what << "\n" << r.log();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::string(argv[1]) == kQtNoticesOnly)
        return 0;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
