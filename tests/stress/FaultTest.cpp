// The program started and stopped in hostile conditions, each run as its own process:
// - no timer to be had at start-up: the message, no window, a failing exit status;
// - SIGTERM, SIGINT and SIGHUP from outside while the reels spin and while a win is shown: every
//   timer off and exit status 0 within a second;
// - no Japanese font installed: the windows still come up, drawn with a fallback face;
// - started and stopped the way service managers, shells and sessions do: a second quit signal
//   during shutdown, signals the parent set to be ignored or blocked, a quit signal at any point of
//   start-up, the standard descriptors closed, no session bus and an unusable HOME on a real X
//   display, and a desktop with a global menu.
// (The timer refusing at "Go" and a failing link opener are covered with the window and the link.)

#include "support/SanitizerBuild.h"
#include "support/ScratchSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// Generous: a start-up on a busy machine, under a sanitizer, must not fail the test.
constexpr int kStartUpMs = 30000;

// The first line a helper process (Xvfb's display number, the bus's address) writes on its
// standard output, or what it wrote before it ended or the start-up time ran out.
QByteArray firstLineOf(QProcess& helper)
{
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    while (!line.endsWith('\n') && clock.elapsed() < kStartUpMs && helper.state() == QProcess::Running) {
        helper.waitForReadyRead(100);
        line += helper.readAllStandardOutput();
    }
    return line;
}

// This process's environment on the offscreen platform with a settings folder of its own, with
// the given values added.
QProcessEnvironment environmentWith(const QProcessEnvironment& extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratchSettingsFolder());
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    return env;
}

struct Child {
    QProcess process;
    QString out;
    QString err;

    explicit Child(const char* program, const QProcessEnvironment& extra = {})
        : Child(QString::fromUtf8(program), {}, environmentWith(extra))
    {
    }
    // inChild runs in the new process just before the program is started, as a launcher's set-up would.
    Child(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
          const std::function<void()>& inChild = {})
    {
        process.setProcessEnvironment(env);
        if (inChild)
            process.setChildProcessModifier(inChild);
        process.start(program, arguments);
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kStartUpMs);
        }
    }

    pid_t pid() const { return static_cast<pid_t>(process.processId()); }

    // Reads stdout until a line arrives or the program ends; false if it never came.
    bool waitForLine(const QString& line)
    {
        return waitForLineWhere([&](const QString& candidate) { return candidate == line; });
    }
    bool waitForLineWhere(const std::function<bool(const QString&)>& wanted)
    {
        const auto arrived = [&] {
            const QStringList lines = out.split(QLatin1Char('\n'));
            return std::any_of(lines.begin(), lines.end(), wanted);
        };
        QElapsedTimer clock;
        clock.start();
        while (!arrived()) {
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

const QString kQuitReport = QStringLiteral("timers at quit: spin off, win show off, near miss off");

// One of the signal sets of /proc/PID/status ("SigIgn", "SigCgt"), as a bit mask.
std::uint64_t signalSet(pid_t pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().toULongLong(nullptr, 16);
    return 0;
}

bool inSet(std::uint64_t set, int signo) { return ((set >> (signo - 1)) & 1U) != 0; }

const char* signalName(int signo)
{
    return signo == SIGTERM ? "SIGTERM" : signo == SIGINT ? "SIGINT" : signo == SIGHUP ? "SIGHUP" : "another signal";
}

// The program ended on its own, with status 0, not by a signal.
void expectOrderlyExit(const Child& run)
{
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.log();
    EXPECT_EQ(run.process.exitCode(), 0) << run.log();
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
    const QString ready
        = QString::fromLatin1(mode) == QLatin1String("win") ? QStringLiteral("win show") : QStringLiteral("spinning");
    ASSERT_TRUE(run.waitForLine(ready)) << run.log();

    ASSERT_EQ(::kill(static_cast<pid_t>(run.process.processId()), signo), 0);
    ASSERT_TRUE(run.finish(1000 * kSlowdown)) << "still running a second after the signal\n" << run.log();
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.log();
    EXPECT_EQ(run.process.exitCode(), 0) << run.log();
    EXPECT_TRUE(run.out.contains(kQuitReport)) << run.log();
}

std::string nameOf(const testing::TestParamInfo<SignalCase>& info)
{
    const int signo = std::get<0>(info.param);
    const std::string name = signo == SIGTERM ? "SIGTERM" : signo == SIGINT ? "SIGINT" : "SIGHUP";
    return name + "_during_" + std::get<1>(info.param);
}

INSTANTIATE_TEST_SUITE_P(SpinAndWinShow, QuitSignal,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGINT, SIGHUP),
                                            ::testing::Values("spin", "win")),
                         nameOf);

// A service manager sends SIGTERM and, a moment later, SIGHUP (or SIGTERM again); whatever the
// second one finds the program doing, shutting down, it must not turn the exit into a crash.
struct SecondSignal {
    int first;
    int second;
    int gapUs;
};
constexpr SecondSignal kSecondSignals[] = {
    {SIGTERM, SIGHUP, 0},    {SIGTERM, SIGHUP, 3000}, {SIGTERM, SIGTERM, 1000},
    {SIGINT, SIGTERM, 2000}, {SIGHUP, SIGHUP, 5000},  {SIGTERM, SIGHUP, 10000},
};
constexpr int kRunsOfEach = 4;

TEST(SecondQuitSignalDuringShutdown, NeverEndsTheProgramByTheSignal)
{
    std::vector<std::unique_ptr<Child>> runs;
    for (std::size_t i = 0; i < std::size(kSecondSignals) * kRunsOfEach; ++i)
        runs.push_back(std::make_unique<Child>(POTESLOT_AUTOPLAY_PROGRAM,
                                               with(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("spin"))));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SecondSignal& pair = kSecondSignals[i / kRunsOfEach];
        Child& run = *runs[i];
        ASSERT_TRUE(run.waitForLine(QStringLiteral("spinning"))) << run.log();
        ASSERT_EQ(::kill(run.pid(), pair.first), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(pair.gapUs));
        ::kill(run.pid(), pair.second);  // may find the program gone already: that is fine
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SecondSignal& pair = kSecondSignals[i / kRunsOfEach];
        SCOPED_TRACE(std::string(signalName(pair.first)) + " then " + signalName(pair.second) + " after "
                     + std::to_string(pair.gapUs) + " us");
        Child& run = *runs[i];
        ASSERT_TRUE(run.finish(kStartUpMs)) << run.log();
        expectOrderlyExit(run);
        EXPECT_TRUE(run.out.contains(kQuitReport)) << run.log();
    }
}

// Kills a process the test started indirectly (through a shell) if the test ends early.
struct KillOnExit {
    pid_t pid = 0;
    ~KillOnExit()
    {
        if (pid > 0)
            ::kill(pid, SIGKILL);
    }
};

// nohup ignores SIGHUP for the program it starts, and a shell without job control ignores SIGINT
// for a background job: the game keeps both ignored, and still quits normally on SIGTERM.
struct IgnoredBy {
    const char* launcher;
    int signo;
};

class InheritedIgnoredSignal : public ::testing::TestWithParam<IgnoredBy> {};

TEST_P(InheritedIgnoredSignal, StaysIgnoredAndTheGameQuitsNormallyLater)
{
    const IgnoredBy& how = GetParam();
    const QString program = QString::fromUtf8(POTESLOT_AUTOPLAY_PROGRAM);
    const QProcessEnvironment env = environmentWith(with(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("spin")));
    const bool viaShell = std::string(how.launcher) == "sh";
    Child run = viaShell
        ? Child(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("\"$0\" & echo \"pid $!\"; wait $!"), program}, env)
        : Child(QStringLiteral("nohup"), {program}, env);
    KillOnExit guard;
    pid_t game = run.pid();
    if (viaShell) {
        ASSERT_TRUE(run.waitForLineWhere([](const QString& line) { return line.startsWith(QStringLiteral("pid ")); }))
            << run.log();
        const QString line
            = run.out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^pid "))).first();
        game = static_cast<pid_t>(line.mid(4).toInt());
        guard.pid = game;
    }
    ASSERT_GT(game, 0) << run.log();
    ASSERT_TRUE(run.waitForLine(QStringLiteral("spinning"))) << run.log();

    EXPECT_TRUE(inSet(signalSet(game, "SigIgn"), how.signo)) << signalName(how.signo) << " is no longer ignored";
    EXPECT_TRUE(inSet(signalSet(game, "SigCgt"), SIGTERM));
    ASSERT_EQ(::kill(game, how.signo), 0);
    EXPECT_FALSE(run.process.waitForFinished(500)) << "quit on an ignored " << signalName(how.signo) << "\n"
                                                   << run.log();

    ASSERT_EQ(::kill(game, SIGTERM), 0);
    ASSERT_TRUE(run.finish(kStartUpMs)) << run.log();
    guard.pid = 0;
    expectOrderlyExit(run);
    EXPECT_TRUE(run.out.contains(kQuitReport)) << run.log();
}

INSTANTIATE_TEST_SUITE_P(NohupAndBackgroundJob, InheritedIgnoredSignal,
                         ::testing::Values(IgnoredBy{"nohup", SIGHUP}, IgnoredBy{"sh", SIGINT}),
                         [](const testing::TestParamInfo<IgnoredBy>& info) {
                             return std::string(info.param.launcher) + "_" + signalName(info.param.signo);
                         });

// A launcher that blocks the quit signals (a service manager's helper, a program that forgot to
// unblock them before starting ours) hands the block on: the game takes them again, so a SIGTERM
// ends it at once rather than waiting, pending, for ever.
TEST(InheritedBlockedSignals, AreTakenAgainAndEachQuitsTheGame)
{
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalName(signo));
        Child run(QString::fromUtf8(POTESLOT_AUTOPLAY_PROGRAM), {},
                  environmentWith(with(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("spin"))), [] {
                      sigset_t quit;
                      sigemptyset(&quit);
                      for (const int blocked : {SIGTERM, SIGINT, SIGHUP})
                          sigaddset(&quit, blocked);
                      ::sigprocmask(SIG_BLOCK, &quit, nullptr);
                  });
        ASSERT_TRUE(run.waitForLine(QStringLiteral("spinning"))) << run.log();
        ASSERT_EQ(::kill(run.pid(), signo), 0);
        ASSERT_TRUE(run.finish(1000 * kSlowdown)) << "still running a second after the signal\n" << run.log();
        expectOrderlyExit(run);
        EXPECT_TRUE(run.out.contains(kQuitReport)) << run.log();
    }
}

TEST(QuitSignalAtStartUp, WhileTheApplicationObjectIsMadeEndsWithStatusZero)
{
    Child run(POTESLOT_AUTOPLAY_PROGRAM, with(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("raise-at-start")));
    ASSERT_TRUE(run.finish(kStartUpMs)) << run.log();
    expectOrderlyExit(run);
    EXPECT_TRUE(run.out.contains(QStringLiteral("raising SIGTERM before the window"))) << run.log();
    EXPECT_FALSE(run.out.contains(QStringLiteral("still starting after SIGTERM"))) << run.log();
}

// From the moment main has put its handlers in place (the earliest a program can act on a
// signal) through the application object, the window and its first events.
TEST(QuitSignalAtStartUp, AtEveryPointFromTheFirstMillisecondsEndsWithStatusZero)
{
    constexpr int kAfterMs[] = {0, 0, 1, 2, 3, 5, 8, 12, 20, 30, 50, 80, 130, 200};
    std::vector<std::unique_ptr<Child>> runs;
    for (const int afterMs : kAfterMs) {
        runs.push_back(std::make_unique<Child>(POTESLOT_AUTOPLAY_PROGRAM,
                                               with(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("spin"))));
        Child& run = *runs.back();
        ASSERT_TRUE(run.process.waitForStarted(kStartUpMs)) << run.log();
        QElapsedTimer clock;
        clock.start();
        while (!inSet(signalSet(run.pid(), "SigCgt"), SIGTERM)) {
            ASSERT_LT(clock.elapsed(), kStartUpMs) << "no SIGTERM handler ever appeared\n" << run.log();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("SIGTERM " + std::to_string(kAfterMs[i]) + " ms after the handlers were in place");
        ASSERT_TRUE(runs[i]->finish(kStartUpMs)) << runs[i]->log();
        expectOrderlyExit(*runs[i]);
    }
}

// Started with 0, 1 and 2 closed, as some daemons and launchers leave them: they are on /dev/null
// while the game runs (Qt's own descriptors are elsewhere), and it plays and quits as usual.
TEST(ClosedStandardDescriptors, AreOnDevNullAndTheGamePlaysAndQuits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("autoplay.log"));
    QProcessEnvironment extra = with(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("spin"));
    extra.insert(QStringLiteral("POTESLOT_AUTOPLAY_LOG"), logPath);
    Child run(QString::fromUtf8(POTESLOT_AUTOPLAY_PROGRAM), {}, environmentWith(extra), [] {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
    });
    const auto logText = [&] {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    QElapsedTimer clock;
    clock.start();
    while (!logText().contains(QStringLiteral("spinning\n"))) {
        ASSERT_LT(clock.elapsed(), kStartUpMs) << "the game never spun";
        ASSERT_NE(run.process.state(), QProcess::NotRunning) << "the game ended early";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(run.pid()).arg(fd)).toStdString(),
                  "/dev/null")
            << "descriptor " << fd;

    ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
    ASSERT_TRUE(run.finish(kStartUpMs));
    expectOrderlyExit(run);
    EXPECT_TRUE(logText().contains(kQuitReport)) << logText().toStdString();
}

// This test process's own children other than the given ones. The test runner is a child
// subreaper (see main), so whatever a game leaves running after it has quit ends up here.
std::vector<pid_t> childrenOtherThan(const std::vector<pid_t>& known)
{
    std::vector<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&isPid));
        if (!isPid || std::find(known.begin(), known.end(), pid) != known.end())
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == ::getpid())
            found.push_back(pid);
    }
    return found;
}

// The command line, or for a process that has ended but was never reaped, its name and state.
QString commandOf(pid_t pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray text = cmdline.readAll().replace('\0', ' ');
        if (!text.isEmpty())
            return QString::fromLocal8Bit(text);
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(stat.readAll().left(64)) : QString();
}

// A private Xvfb display standing in for a desktop; whatever a game leaves running is stopped.
class OnXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start from a clean slate: reap what earlier tests' games left dead (a sanitizer's helper
        // process cut short by a second signal ends up here too).
        for (const pid_t pid : childrenOtherThan({}))
            ::waitpid(pid, nullptr, WNOHANG);
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      QStringLiteral("-noreset")});
        if (!m_xvfb.waitForStarted(kStartUpMs))
            GTEST_SKIP() << "no Xvfb to stand in for a desktop";
        m_display = firstLineOf(m_xvfb);
        ASSERT_TRUE(m_display.endsWith('\n')) << "Xvfb gave no display number";
    }
    void TearDown() override
    {
        for (const pid_t pid : leftBehind()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(kStartUpMs);
        }
    }

    // A session on this display with no session bus (no address, no socket in the given runtime
    // directory), no screen reader bus, and a settings folder of its own.
    QProcessEnvironment desktop(const QString& runtimeDir) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* key : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(key));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(m_display.trimmed()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratchSettingsFolder());
        return env;
    }
    // This process's children other than the display: what the games left running, or dead and
    // not yet reaped.
    std::vector<pid_t> leftBehind() const { return childrenOtherThan({static_cast<pid_t>(m_xvfb.processId())}); }

    QProcess m_xvfb;
    QByteArray m_display;
};

// No session bus anywhere and a HOME that cannot be used (or can), on a real X display, where the
// bus library would start a bus of its own for the display.
class NoSessionBus : public OnXvfb, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoSessionBus, TheGamePlaysAndQuitsAndLeavesNoProcessBehind)
{
    QTemporaryDir runtimeDir;  // private, and with no bus socket in it
    QTemporaryDir writableHome;
    ASSERT_TRUE(runtimeDir.isValid() && writableHome.isValid());
    const std::string home = GetParam();
    const QString homePath = home == "missing" ? QStringLiteral("/nonexistent/home")
        : home == "a file"                     ? QStringLiteral("/dev/null")
                                               : writableHome.path();

    QProcessEnvironment env = desktop(runtimeDir.path());
    env.insert(QStringLiteral("HOME"), homePath);
    env.insert(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("spin"));

    {
        Child run(QString::fromUtf8(POTESLOT_AUTOPLAY_PROGRAM), {}, env);
        ASSERT_TRUE(run.waitForLine(QStringLiteral("spinning"))) << run.log();
        ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
        ASSERT_TRUE(run.finish(kStartUpMs)) << run.log();
        expectOrderlyExit(run);
        EXPECT_TRUE(run.out.contains(kQuitReport)) << run.log();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a launcher that detaches takes a moment
    const std::vector<pid_t> left = leftBehind();
    QStringList commands;
    for (const pid_t pid : left)
        commands << QString::number(pid) + QStringLiteral(": ") + commandOf(pid);
    EXPECT_TRUE(left.empty()) << "left behind:\n" << commands.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Home, NoSessionBus, ::testing::Values("missing", "a file", "writable"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "a file" ? std::string("file") : std::string(info.param);
                         });

// A fontconfig set-up of its own: the given font folders and nothing else.
QString fontConfig(const QTemporaryDir& dir, const QStringList& fontDirs)
{
    const QString path = dir.filePath(QStringLiteral("fonts.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray text
        = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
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
    for (const QString& key :
         {QStringLiteral("main window face"), QStringLiteral("Go button face"), QStringLiteral("About face")}) {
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

// A desktop with a session bus of its own, its socket in a runtime folder of its own; the bus's
// address is busAddress. The bus goes when the test ends.
class OnPrivateBus : public OnXvfb {
protected:
    void SetUp() override
    {
        OnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_runtimeDir.isValid());
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:path=") + m_runtimeDir.filePath(QStringLiteral("bus"))});
        if (!m_daemon.waitForStarted(kStartUpMs))
            GTEST_SKIP() << "no dbus-daemon for a private session bus";
        const QByteArray address = firstLineOf(m_daemon);
        ASSERT_TRUE(address.endsWith('\n')) << "the bus gave no address";
        busAddress = QString::fromUtf8(address.trimmed());
    }
    void TearDown() override
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_daemon.processId()), SIGCONT);
            m_daemon.terminate();
            m_daemon.waitForFinished(kStartUpMs);
        }
        OnXvfb::TearDown();
    }
    QString runtimeDir() const { return m_runtimeDir.path(); }
    pid_t daemonPid() const { return static_cast<pid_t>(m_daemon.processId()); }

    QString busAddress;

private:
    QTemporaryDir m_runtimeDir;
    QProcess m_daemon;
};

// A session bus that takes the connection and never answers (its daemon stopped, or hung) is no
// bus: the game starts without it, soon, rather than waiting for it for ever.
class FrozenSessionBus : public OnPrivateBus {};

TEST_F(FrozenSessionBus, TheGameStartsWithoutItAndQuits)
{
    ASSERT_EQ(::kill(daemonPid(), SIGSTOP), 0);

    // Both ways a desktop names its bus: the address, and the socket in the runtime folder alone.
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named by DBUS_SESSION_BUS_ADDRESS" : "found in XDG_RUNTIME_DIR");
        QProcessEnvironment env = desktop(runtimeDir());
        if (named)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        env.insert(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("fonts"));
        // Under AddressSanitizer: what Qt 6.8's desktop services leave of their bus call is then
        // told by its name (lsan.supp).
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":fast_unwind_on_malloc=0"));
        Child run(QString::fromUtf8(POTESLOT_AUTOPLAY_PROGRAM), {}, env);
        EXPECT_TRUE(run.finish(kStartUpMs)) << "still starting after " << kStartUpMs / 1000 << " s\n" << run.log();
        expectOrderlyExit(run);
        EXPECT_FALSE(valueOf(run.out, QStringLiteral("drawn")).isEmpty()) << run.log();
    }
}

// The X server goes away under the running game (the session ends, the server crashes): Qt ends
// the program with status 1, and that is all it is, under the sanitizers too.
class DyingXServer : public OnXvfb {};

TEST_F(DyingXServer, EndsTheGameWithStatusOne)
{
    QTemporaryDir runtimeDir;
    ASSERT_TRUE(runtimeDir.isValid());
    QProcessEnvironment env = desktop(runtimeDir.path());
    env.insert(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("spin"));
    // Under AddressSanitizer: fontconfig's set-up is then told by its name (lsan.supp).
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":fast_unwind_on_malloc=0"));
    Child run(QString::fromUtf8(POTESLOT_AUTOPLAY_PROGRAM), {}, env);
    ASSERT_TRUE(run.waitForLine(QStringLiteral("spinning"))) << run.log();
    m_xvfb.kill();
    m_xvfb.waitForFinished(kStartUpMs);
    ASSERT_TRUE(run.finish(kStartUpMs)) << "still running with its display gone\n" << run.log();
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.log();
    EXPECT_EQ(run.process.exitCode(), 1) << run.log();
}

// Few descriptors (ulimit -n), at 2x on a real display: whether the limit is met while the
// command line is read, while the display opens, or later when Qt starts a thread of its own to
// paint the large window, the game plays and quits, or says in one line that there are too many
// open files and ends with status 1; never by GLib's SIGTRAP.
class FewDescriptors : public OnXvfb {};

TEST_F(FewDescriptors, EveryLimitEndsInPlayOrInOneLineAndStatusOne)
{
    // UndefinedBehaviorSanitizer needs descriptors of its own for its check of a virtual call into
    // Qt: short of them, it reports the call as wrong and ends the process itself.
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's own checks need descriptors of their own";
    QTemporaryDir runtimeDir;
    ASSERT_TRUE(runtimeDir.isValid());
    QProcessEnvironment env = desktop(runtimeDir.path());
    env.insert(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("fonts"));
    const QRegularExpression oneLine(
        QStringLiteral("^poteslot: too many open files to (start the program|go on) \\(the limit is \\d+, ulimit -n\\)$"));
    for (rlim_t most = 5; most <= 24; ++most) {
        SCOPED_TRACE("ulimit -n " + std::to_string(most));
        Child run(QString::fromUtf8(POTESLOT_AUTOPLAY_PROGRAM), {QStringLiteral("--zoom"), QStringLiteral("2")}, env,
                  [most] {
                      ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
                      const rlimit limit{most, most};
                      ::setrlimit(RLIMIT_NOFILE, &limit);
                  });
        ASSERT_TRUE(run.finish(kStartUpMs)) << run.log();
        ASSERT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.log();
        if (run.process.exitCode() == 0)
            continue;
        EXPECT_EQ(run.process.exitCode(), 1) << run.log();
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty()) << run.log();
        EXPECT_TRUE(oneLine.match(lines.last()).hasMatch()) << run.log();
    }
}

// With address space limited to 100 MB (ulimit -v) and no session bus, the game starts and plays.
// Qt waits for ever for a bus thread that could not start, so every thread's stack reservation
// counts here. A sanitizer's shadow memory needs far more address space than this.
class TightAddressSpace : public OnXvfb {};

TEST_F(TightAddressSpace, OneHundredMegabytesAreEnoughToPlayAndQuit)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitized build cannot run in 100 MB of address space";
    QTemporaryDir runtimeDir;
    ASSERT_TRUE(runtimeDir.isValid());
    QProcessEnvironment env = desktop(runtimeDir.path());
    env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent/home"));
    env.insert(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("spin"));
    Child run(QString::fromUtf8(POTESLOT_AUTOPLAY_PROGRAM), {}, env, [] {
        const rlimit limit{100'000 * 1024, 100'000 * 1024};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    ASSERT_TRUE(run.waitForLine(QStringLiteral("spinning"))) << "never came up\n" << run.log();
    ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
    ASSERT_TRUE(run.finish(kStartUpMs)) << run.log();
    expectOrderlyExit(run);
    EXPECT_TRUE(run.out.contains(kQuitReport)) << run.log();
}

// A desktop whose panel shows the programs' menus says so on the session bus. Such a menu takes
// only items that open a menu, and the game's two are plain items: they stay in the window's own
// menu bar rather than vanish from both.
class GlobalMenuDesktop : public OnPrivateBus {};

TEST_F(GlobalMenuDesktop, TheMenuStaysInTheWindow)
{

    const QString name = QStringLiteral("global menu");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, name);
        ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
        ASSERT_TRUE(bus.registerService(QStringLiteral("com.canonical.AppMenu.Registrar")));

        QProcessEnvironment env = desktop(runtimeDir());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        env.insert(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("fonts"));
        Child run(QString::fromUtf8(POTESLOT_AUTOPLAY_PROGRAM), {}, env);
        ASSERT_TRUE(run.finish(kStartUpMs)) << run.log();
        expectOrderlyExit(run);
        // The client area is 81 high; the window is taller only with its menu bar in it.
        const QRegularExpressionMatch drawn
            = QRegularExpression(QStringLiteral("^166x([0-9]+) and")).match(valueOf(run.out, QStringLiteral("drawn")));
        ASSERT_TRUE(drawn.hasMatch()) << run.log();
        EXPECT_GT(drawn.captured(1).toInt(), 81) << "the menu bar left the window\n" << run.log();
    }
    QDBusConnection::disconnectFromBus(name);
}

}  // namespace

int main(int argc, char** argv)
{
    // Orphans of the games started here become this process's children, so a test can see what a
    // game left running after it quit, and stop it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
