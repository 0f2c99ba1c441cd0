// The program started and stopped in hostile conditions, each run as its own process:
// - no timer to be had at start-up: the message, no window, a failing exit status;
// - SIGTERM, SIGINT and SIGHUP from outside while the reels spin and while a win is shown: every
//   timer off and exit status 0 within a second;
// - no Japanese font installed: the windows still come up, drawn with a fallback face.
// (The timer refusing at "Go" and a failing link opener are covered with the window and the link.)

#include "SanitizerBuild.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <tuple>

namespace {

// Generous: a start-up on a busy machine, under a sanitizer, must not fail the test.
constexpr int kStartUpMs = 30000;

struct Child {
    QProcess process;
    QString out;
    QString err;

    explicit Child(const char* program, const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        process.setProcessEnvironment(env);
        process.start(QString::fromUtf8(program), {});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kStartUpMs);
        }
    }

    // Reads stdout until a line arrives or the program ends; false if it never came.
    bool waitForLine(const QString& line)
    {
        QElapsedTimer clock;
        clock.start();
        while (!out.split(QLatin1Char('\n')).contains(line)) {
            if (clock.elapsed() > kStartUpMs || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        return true;
    }
    bool finish(int withinMs)
    {
        const bool ended = process.waitForFinished(withinMs);
        out += QString::fromUtf8(process.readAllStandardOutput());
        err += QString::fromUtf8(process.readAllStandardError());
        return ended;
    }
    std::string log() const { return ("stdout:\n" + out + "\nstderr:\n" + err).toStdString(); }
};

QProcessEnvironment with(const QString& key, const QString& value)
{
    QProcessEnvironment env;
    env.insert(key, value);
    return env;
}

TEST(StartUpWithoutATimer, SaysNoTimerAvailableShowsNoWindowAndFails)
{
    Child run(POTESLOT_NO_TIMER_PROGRAM);
    ASSERT_TRUE(run.process.waitForStarted(kStartUpMs));
    ASSERT_TRUE(run.finish(kStartUpMs)) << run.log();
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.log();
    EXPECT_NE(run.process.exitCode(), 0) << run.log();
    EXPECT_TRUE(run.err.contains(QStringLiteral("No timer available\n"))) << run.log();
    EXPECT_TRUE(run.err.contains(QStringLiteral("windows shown: 0\n"))) << run.log();
}

using SignalCase = std::tuple<int, const char*>;

class QuitSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(QuitSignal, EndsTheProgramWithEveryTimerOffAndStatusZero)
{
    const auto [signo, mode] = GetParam();
    Child run(POTESLOT_AUTOPLAY_PROGRAM, with(QStringLiteral("POTESLOT_AUTOPLAY"), QString::fromLatin1(mode)));
    const QString ready = QString::fromLatin1(mode) == QLatin1String("win") ? QStringLiteral("win show")
                                                                           : QStringLiteral("spinning");
    ASSERT_TRUE(run.waitForLine(ready)) << run.log();

    ASSERT_EQ(::kill(static_cast<pid_t>(run.process.processId()), signo), 0);
    ASSERT_TRUE(run.finish(1000 * kSlowdown)) << "still running a second after the signal\n" << run.log();
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.log();
    EXPECT_EQ(run.process.exitCode(), 0) << run.log();
    EXPECT_TRUE(run.out.contains(QStringLiteral("timers at quit: spin off, win show off, near miss off")))
        << run.log();
}

std::string nameOf(const testing::TestParamInfo<SignalCase>& info)
{
    const int signo = std::get<0>(info.param);
    const std::string name = signo == SIGTERM ? "SIGTERM" : signo == SIGINT ? "SIGINT" : "SIGHUP";
    return name + "_during_" + std::get<1>(info.param);
}

INSTANTIATE_TEST_SUITE_P(SpinAndWinShow, QuitSignal,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGINT, SIGHUP), ::testing::Values("spin", "win")),
                         nameOf);

// A fontconfig set-up of its own: the given font folders and nothing else.
QString fontConfig(const QTemporaryDir& dir, const QStringList& fontDirs)
{
    const QString path = dir.filePath(QStringLiteral("fonts.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const QString& fontDir : fontDirs)
        text += "  <dir>" + fontDir.toUtf8() + "</dir>\n";
    text += "  <cachedir>" + dir.filePath(QStringLiteral("cache")).toUtf8() + "</cachedir>\n</fontconfig>\n";
    file.write(text);
    return path;
}

Child* startWithFonts(const QTemporaryDir& dir, const QStringList& fontDirs)
{
    const QString config = fontConfig(dir, fontDirs);
    QProcessEnvironment env = with(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("fonts"));
    env.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    return new Child(POTESLOT_AUTOPLAY_PROGRAM, env);
}

QString valueOf(const QString& out, const QString& key)
{
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(key + QStringLiteral(": ")))
            return line.mid(key.size() + 2);
    return {};
}

TEST(NoJapaneseFont, TheWindowsComeUpInAFallbackFace)
{
    const QString latinOnly = QStringLiteral("/usr/share/fonts/truetype/dejavu");
    if (!QDir(latinOnly).exists())
        GTEST_SKIP() << "no DejaVu fonts to stand in for a system without Japanese fonts";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::unique_ptr<Child> run(startWithFonts(dir, {latinOnly}));
    ASSERT_TRUE(run->finish(kStartUpMs)) << run->log();
    EXPECT_EQ(run->process.exitStatus(), QProcess::NormalExit) << run->log();
    EXPECT_EQ(run->process.exitCode(), 0) << run->log();
    for (const QString& key : {QStringLiteral("main window face"), QStringLiteral("Go button face"), QStringLiteral("About face")}) {
        const QString face = valueOf(run->out, key);
        EXPECT_FALSE(face.isEmpty()) << key.toStdString() << "\n" << run->log();
        EXPECT_FALSE(face.contains(QStringLiteral("IPA"))) << "a Japanese face was found after all\n" << run->log();
    }
    // The main window is 166 wide whatever the menu bar's height; the About box has its fixed size.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^166x[0-9]+ and 288x185$"))
                    .match(valueOf(run->out, QStringLiteral("drawn")))
                    .hasMatch())
        << run->log();
}

TEST(NoFontAtAll, TheProgramStillStartsAndQuitsCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::unique_ptr<Child> run(startWithFonts(dir, {}));
    ASSERT_TRUE(run->finish(kStartUpMs)) << run->log();
    EXPECT_EQ(run->process.exitStatus(), QProcess::NormalExit) << run->log();
    EXPECT_EQ(run->process.exitCode(), 0) << run->log();
    EXPECT_FALSE(valueOf(run->out, QStringLiteral("drawn")).isEmpty()) << run->log();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
