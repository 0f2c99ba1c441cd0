#include "platform/QuitSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Made once and never closed: a handler may run at any moment up to the process's end, and must
// never write into a descriptor number that has since been reused for something else.
int g_signalPipe[2] = {-1, -1};

// How many windows listen on the pipe. Lock-free, so the handler may read it.
std::atomic<int> g_listeners{0};
static_assert(std::atomic<int>::is_always_lock_free);

// A GUI thread held up elsewhere (Qt waiting on a screen reader's stuck registry, say) would
// hold the quit with it: a quit signal is given this long to end the program the orderly way,
// and then it ends at once, still with status 0. The player's choices are kept as they are made,
// so nothing is lost that way.
constexpr unsigned kOrderlyQuitSeconds = 2;
std::atomic<bool> g_quitTimed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onOrderlyQuitOverdue(int)
{
    ::_exit(0);
}

void onSignal(int signo)
{
    // Only async-signal-safe work here. With a window listening, one byte into the pipe, read on
    // the GUI thread; without one there is nothing to stop, so the quit is immediate.
    if (g_listeners.load() == 0 || g_signalPipe[1] < 0)
        ::_exit(0);
    const char byte = static_cast<char>(signo);
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
    if (!g_quitTimed.exchange(true))
        ::alarm(kOrderlyQuitSeconds);
}

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void drainPipe()
{
    char buffer[16];
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {}
}

}  // namespace

void QuitSignals::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Without a pipe every quit signal takes the immediate way out, still with status 0.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
            g_signalPipe[0] = g_signalPipe[1] = -1;

        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        for (int signo : kQuitSignals)
            sigaddset(&action.sa_mask, signo);  // one quit signal at a time
        action.sa_flags = SA_RESTART;
        struct sigaction overdue {};
        overdue.sa_handler = onOrderlyQuitOverdue;
        sigemptyset(&overdue.sa_mask);
        ::sigaction(SIGALRM, &overdue, nullptr);
        for (int signo : kQuitSignals) {
            struct sigaction inherited {};
            if (::sigaction(signo, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
                continue;  // nohup, or a shell starting a background job, asked for it to be ignored
            ::sigaction(signo, &action, nullptr);
        }
        // A mask is inherited across exec: a launcher that blocked the quit signals would leave a
        // SIGTERM pending for ever. Only after the handlers are in place, so one already pending
        // now ends the start-up as any other early quit does.
        sigset_t quit;
        sigemptyset(&quit);
        for (int signo : kQuitSignals)
            sigaddset(&quit, signo);
        ::pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
    });
}

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent) : QObject(parent), m_onQuit(std::move(onQuit))
{
    // Without main's handlers (a test or a probe building the window) the signals keep their
    // default actions, as in any other program.
    if (g_signalPipe[0] < 0)
        return;

    // Anything still in the pipe was meant for a window that has gone since.
    drainPipe();
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        drainPipe();
        if (m_onQuit)
            m_onQuit();
    });
    // A signal from here on waits in the pipe until the event loop runs, then quits the window.
    ++g_listeners;
}

QuitSignals::~QuitSignals()
{
    if (m_notifier != nullptr)
        --g_listeners;
}
