#include "startup/OpenDisplay.h"

#include "ProgramInfo.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Where stderr really goes while the display opens, the scratch file that holds it meanwhile,
// and the handler that was in place before.
int g_stderr = -1;
int g_heldFd = -1;
QtMessageHandler g_previous = nullptr;
// Made before the display opens: a signal handler may have to write it.
QByteArray g_outOfFilesLine;

// What Qt says while the display opens, held until it is known whether it opened: then passed on
// as usual, or read for the one line that says what failed.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::mutex g_heldLock;
std::vector<HeldMessage> g_held;

void addReason(QStringList& reasons, const QString& reason)
{
    if (!reasons.contains(reason))
        reasons << reason;
}

// The display platforms Qt tried and why each failed, from what Qt said on the way.
QByteArray whyNoDisplay(const QString& fatal)
{
    const QString tooManyFiles = QString::fromLocal8Bit(std::strerror(EMFILE));
    const QString tooManyInSystem = QString::fromLocal8Bit(std::strerror(ENFILE));
    static const QRegularExpression x(QStringLiteral("^could not connect to display ?(.*)$"));
    static const QRegularExpression missing(QStringLiteral("^Could not find the Qt platform plugin \"(.*)\" in"));
    static const QRegularExpression unloadable(QStringLiteral("^Could not load the Qt platform plugin \"(.*)\" in"));
    static const QRegularExpression available(QStringLiteral("Available platform plugins are: (.*)\\."));

    // Out of descriptors, Qt finds no platform at all (it cannot even read their folder) or
    // cannot load the one it found, and nothing else it says matters. Whether it was, a
    // descriptor asked for now tells; Qt's own words about its plugins tell too.
    const int spare = ::dup(STDIN_FILENO);
    const int lack = spare < 0 ? errno : 0;
    if (spare >= 0)
        ::close(spare);
    bool outOfFiles = lack == EMFILE;
    bool systemOutOfFiles = lack == ENFILE;
    for (const HeldMessage& m : g_held) {
        systemOutOfFiles = systemOutOfFiles || m.text.contains(tooManyInSystem);
        outOfFiles = outOfFiles || m.text.contains(tooManyFiles);
    }
    if (systemOutOfFiles)
        return POTESLOT_PROGRAM ": the system has too many open files to start the program\n";
    if (outOfFiles)
        return g_outOfFilesLine;

    QStringList reasons;
    bool specific = false;  // the last platform tried has said why already
    for (const HeldMessage& m : g_held) {
        const QString text = m.text.trimmed();
        if (const QRegularExpressionMatch m1 = x.match(text); m1.hasMatch()) {
            const QString name = m1.captured(1).trimmed();
            if (!name.isEmpty())
                addReason(reasons, QStringLiteral("cannot open the X display ") + name);
            else if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
                addReason(
                    reasons,
                    QStringLiteral("no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"));
            else
                addReason(reasons, QStringLiteral("no X display to open the window on (DISPLAY is not set)"));
            specific = true;
        } else if (text.startsWith(QLatin1String("Failed to create wl_display"))) {
            const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
            addReason(reasons, QStringLiteral("cannot connect to the Wayland display ") + name);
            specific = true;
        } else if (const QRegularExpressionMatch m2 = missing.match(text); m2.hasMatch()) {
            QString reason = QStringLiteral("Qt has no display platform \"%1\"").arg(m2.captured(1));
            if (const QRegularExpressionMatch list = available.match(fatal); list.hasMatch())
                reason += QStringLiteral(" (it has %1)").arg(list.captured(1));
            addReason(reasons, reason);
            specific = false;
        } else if (const QRegularExpressionMatch m3 = unloadable.match(text); m3.hasMatch()) {
            if (!specific)
                addReason(reasons, QStringLiteral("Qt's display platform \"%1\" did not start").arg(m3.captured(1)));
            specific = false;
        }
    }
    if (reasons.isEmpty())
        reasons << QStringLiteral("cannot open a display to show the window on");
    return QByteArray(POTESLOT_PROGRAM ": ") + reasons.join(QStringLiteral("; ")).toLocal8Bit() + '\n';
}

void whileOpening(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::lock_guard lock(g_heldLock);
    if (type != QtFatalMsg) {
        g_held.push_back({type, context.category, text});
        return;
    }
    // Qt is about to abort from inside its own constructor: nothing may unwind or run
    // destructors from here, so say it in one line on the real stderr and leave at once.
    const QByteArray line = whyNoDisplay(text);
    [[maybe_unused]] const auto written
        = ::write(g_stderr >= 0 ? g_stderr : STDERR_FILENO, line.constData(), static_cast<size_t>(line.size()));
    ::_exit(kNoDisplayExitCode);
}

QByteArray outOfFilesLine()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return QByteArray(POTESLOT_PROGRAM ": too many open files to start the program (the limit is ")
        + QByteArray::number(static_cast<qulonglong>(limit.rlim_cur)) + ", ulimit -n)\n";
}

// A library that gives up while the display opens ends the process itself: GLib, out of
// descriptors for its wake-up pipe, by SIGTRAP; a sanitizer by SIGABRT, after its report. What
// they wrote is in the scratch file. Out of descriptors, the one line says so in its place and
// the status is the one for no display; otherwise what they wrote goes to the real stderr and the
// signal takes its course. Only async-signal-safe calls here.
void onEndWhileOpening(int signo)
{
    const int out = g_stderr >= 0 ? g_stderr : STDERR_FILENO;
    int pipe[2];
    if (::pipe(pipe) != 0 && errno == EMFILE) {
        [[maybe_unused]] const auto written
            = ::write(out, g_outOfFilesLine.constData(), static_cast<size_t>(g_outOfFilesLine.size()));
        ::_exit(kNoDisplayExitCode);
    }
    if (g_heldFd >= 0 && g_stderr >= 0 && ::lseek(g_heldFd, 0, SEEK_SET) == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(g_heldFd, buffer, sizeof buffer)) > 0)
            [[maybe_unused]] const auto written = ::write(out, buffer, static_cast<size_t>(n));
    }
    ::signal(signo, SIG_DFL);
    ::raise(signo);
}

// The display opened: what Qt said meanwhile goes where it would have gone.
void passOnHeldMessages()
{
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

}  // namespace

std::unique_ptr<QApplication> openDisplay(int& argc, char* argv[])
{
    // What the display libraries write themselves while the display opens waits in a scratch
    // file: when the display refuses, those lines are noise the one line replaces; when it opens,
    // they follow on stderr as usual. Where no descriptor is left for it, they go to stderr.
    g_outOfFilesLine = outOfFilesLine();
    std::FILE* held = std::tmpfile();
    std::fflush(stderr);
    g_stderr = held ? ::dup(STDERR_FILENO) : -1;
    if (held && g_stderr >= 0 && ::dup2(::fileno(held), STDERR_FILENO) >= 0)
        g_heldFd = ::fileno(held);
    struct sigaction ending {};
    ending.sa_handler = onEndWhileOpening;
    sigemptyset(&ending.sa_mask);
    struct sigaction abortBefore {
    }, trapBefore{};
    ::sigaction(SIGABRT, &ending, &abortBefore);
    ::sigaction(SIGTRAP, &ending, &trapBefore);
    g_previous = qInstallMessageHandler(whileOpening);

    auto app = std::make_unique<QApplication>(argc, argv);

    qInstallMessageHandler(g_previous);
    ::sigaction(SIGABRT, &abortBefore, nullptr);
    ::sigaction(SIGTRAP, &trapBefore, nullptr);
    g_heldFd = -1;
    std::fflush(stderr);
    if (g_stderr >= 0) {
        ::dup2(g_stderr, STDERR_FILENO);
        ::close(g_stderr);
        g_stderr = STDERR_FILENO;
    }
    if (held) {
        std::rewind(held);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, held)) > 0)
            std::fwrite(buffer, 1, n, stderr);
        std::fclose(held);
    }
    passOnHeldMessages();
    return app;
}
