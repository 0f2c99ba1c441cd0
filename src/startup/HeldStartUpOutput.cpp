#include "startup/HeldStartUpOutput.h"

#include "ProgramInfo.h"

#include <QString>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Where stderr really goes while it is held, the scratch file that holds it meanwhile, and the
// handler that was in place before.
int g_stderr = -1;
int g_heldFd = -1;
QtMessageHandler g_previous = nullptr;
QByteArray (*g_whyFatal)() = nullptr;
// Made beforehand: a signal handler may have to write it.
QByteArray g_outOfFilesLine;

// What Qt says while held, passed on as usual afterwards, or left unsaid for the one line.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::mutex g_heldLock;
std::vector<HeldMessage> g_held;

int realStderr()
{
    return g_stderr >= 0 ? g_stderr : STDERR_FILENO;
}

void say(const QByteArray& line)
{
    [[maybe_unused]] const auto written = ::write(realStderr(), line.constData(), static_cast<size_t>(line.size()));
}

// Whether no descriptor is left now: asked for two, and given back at once. Async-signal-safe.
bool outOfDescriptors()
{
    int pipe[2];
    if (::pipe(pipe) == 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return false;
    }
    return errno == EMFILE;
}

// What the libraries wrote themselves meanwhile, onto the real stderr. Async-signal-safe.
void passOnHeldFile()
{
    if (g_heldFd < 0 || g_stderr < 0 || ::lseek(g_heldFd, 0, SEEK_SET) != 0)
        return;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(g_heldFd, buffer, sizeof buffer)) > 0)
        [[maybe_unused]] const auto written = ::write(g_stderr, buffer, static_cast<size_t>(n));
    g_heldFd = -1;
}

void whileHeld(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Qt is about to abort from inside its own constructor: nothing may unwind or run
        // destructors from here, so say it in one line on the real stderr and leave at once.
        if (g_whyFatal != nullptr) {
            say(g_whyFatal());
            ::_exit(kOutOfFilesExitCode);
        }
        if (outOfDescriptors()) {
            say(g_outOfFilesLine);
            ::_exit(kOutOfFilesExitCode);
        }
        passOnHeldFile();
        say(text.toLocal8Bit() + '\n');
        return;  // and Qt aborts
    }
    std::lock_guard lock(g_heldLock);
    g_held.push_back({type, context.category, text});
}

// A library ends the process: out of descriptors, the one line in place of what it wrote;
// otherwise what it wrote, and the signal takes its course. Async-signal-safe.
void onEndWhileHeld(int signo)
{
    if (outOfDescriptors()) {
        say(g_outOfFilesLine);
        ::_exit(kOutOfFilesExitCode);
    }
    passOnHeldFile();
    ::signal(signo, SIG_DFL);
    ::raise(signo);
}

QByteArray g_outOfFilesLaterLine;

void onTrapLater(int signo)
{
    if (outOfDescriptors()) {
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, g_outOfFilesLaterLine.constData(),
                                                      static_cast<size_t>(g_outOfFilesLaterLine.size()));
        ::_exit(kOutOfFilesExitCode);
    }
    ::signal(signo, SIG_DFL);
    ::raise(signo);
}

struct sigaction g_abortBefore {};
struct sigaction g_trapBefore {};

QByteArray makeOutOfFilesLine(const char* toDo)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return QByteArray(POTESLOT_PROGRAM ": too many open files ") + toDo + " (the limit is "
        + QByteArray::number(static_cast<qulonglong>(limit.rlim_cur)) + ", ulimit -n)\n";
}

}  // namespace

const QByteArray& outOfFilesLine()
{
    return g_outOfFilesLine;
}

void endInOneLineWhenOutOfFiles()
{
    g_outOfFilesLaterLine = makeOutOfFilesLine("to go on");
    struct sigaction ending {};
    ending.sa_handler = onTrapLater;
    sigemptyset(&ending.sa_mask);
    ::sigaction(SIGTRAP, &ending, nullptr);
}

HeldStartUpOutput::HeldStartUpOutput(QByteArray (*whyFatal)())
{
    g_outOfFilesLine = makeOutOfFilesLine("to start the program");
    g_whyFatal = whyFatal;
    std::fflush(stderr);
    m_held = std::tmpfile();
    const int lack = m_held == nullptr ? errno : 0;
    g_stderr = m_held != nullptr ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
    if ((m_held == nullptr && lack == EMFILE) || (g_stderr < 0 && errno == EMFILE)) {
        g_stderr = -1;
        say(g_outOfFilesLine);
        ::_exit(kOutOfFilesExitCode);
    }
    // Elsewhere (no folder for scratch files) what they write goes straight to stderr.
    if (m_held != nullptr && g_stderr >= 0 && ::dup2(::fileno(m_held), STDERR_FILENO) >= 0)
        g_heldFd = ::fileno(m_held);
    struct sigaction ending {};
    ending.sa_handler = onEndWhileHeld;
    sigemptyset(&ending.sa_mask);
    ::sigaction(SIGABRT, &ending, &g_abortBefore);
    ::sigaction(SIGTRAP, &ending, &g_trapBefore);
    g_previous = qInstallMessageHandler(whileHeld);
}

HeldStartUpOutput::~HeldStartUpOutput()
{
    qInstallMessageHandler(g_previous);
    ::sigaction(SIGABRT, &g_abortBefore, nullptr);
    ::sigaction(SIGTRAP, &g_trapBefore, nullptr);
    g_heldFd = -1;
    g_whyFatal = nullptr;
    std::fflush(stderr);
    if (g_stderr >= 0) {
        ::dup2(g_stderr, STDERR_FILENO);
        ::close(g_stderr);
    }
    g_stderr = -1;
    if (m_held != nullptr) {
        std::rewind(m_held);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_held)) > 0)
            std::fwrite(buffer, 1, n, stderr);
        std::fclose(m_held);
    }
    std::vector<HeldMessage> held;
    {
        std::lock_guard lock(g_heldLock);
        held.swap(g_held);
    }
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.isEmpty() ? nullptr : m.category.constData());
        if (g_previous)
            g_previous(m.type, context, m.text);
        else
            qt_message_output(m.type, context, m.text);
    }
}
