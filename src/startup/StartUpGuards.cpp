#include "startup/StartUpGuards.h"

#include "platform/QuitSignals.h"
#include "startup/SessionBus.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A standard descriptor that came closed would be the next one handed out: Qt's own sockets and
// event descriptors would land there, and its warnings would go into them. Fill the gaps first.
void openClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0)
            return;  // no /dev/null to be had: nothing better to put there
        if (opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// Where the session bus's own library looks when no address is given, after the environment.
bool sessionBusSocketInRuntimeDir()
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir == nullptr || *runtimeDir == '\0')
        return false;
    struct stat info {};
    const std::string socket = std::string(runtimeDir) + "/bus";
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

// With no session bus given, the first question asked of one (the screen reader bridge asks at
// start-up) would have the bus library start a bus of its own for the display: seconds of
// waiting where HOME is unusable, a hang where memory is limited, and a bus daemon left running
// after we quit. A game has no business starting a session's bus. A bus that takes the
// connection and never answers (its daemon stopped or hung) would hold the start-up for ever,
// since the library waits on it without a limit. Either way the game goes without: the library
// is pointed at an address that fails at once. Done while main is still the only thread, so
// changing the environment is safe; programs started from ours (the link's browser) see the same.
// A bus that is awake answers in a few milliseconds.
constexpr std::chrono::seconds kBusAnswerTime{2};

void goWithoutAnUnusableSessionBus()
{
    const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string address = named != nullptr ? named : "";
    if (address.empty() && sessionBusSocketInRuntimeDir())
        address = "unix:path=" + std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    if (!address.empty() && !sessionBusIsSilent(address, kBusAnswerTime))
        return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
}

// With a screen reader on, Qt's bridge calls its registry on the GUI thread and waits for the
// answer as long as the bus library lets it: a registry that is stopped or hung would freeze the
// window for that long at a time. The game then goes without the bridge, as where no screen
// reader runs: Qt is pointed at a screen reader's bus that fails at once. After the session
// bus's check, so that the address asked is the one Qt will use.
void goWithoutAStuckScreenReader()
{
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* named = std::getenv("AT_SPI_BUS_ADDRESS");
    if (screenReaderIsStuck(session != nullptr ? session : "", named != nullptr ? named : "", kBusAnswerTime))
        ::setenv("AT_SPI_BUS_ADDRESS", "unix:path=/dev/null/no-accessibility-bus", 1);
}

// Every thread reserves the whole of its stack as address space when it starts, by default as much
// as the stack limit (8 MB as a rule). The program's threads (the X event reader, the bus
// connection, the spin timer) use a small part of that; where address space is limited (ulimit -v)
// the reservations kept Qt's bus thread from starting, and Qt then waits for that thread for ever.
void keepThreadStacksSmall()
{
    constexpr std::size_t kThreadStack = 2 * 1024 * 1024;
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0)
        return;
    std::size_t size = 0;
    if (::pthread_attr_getstacksize(&attributes, &size) == 0 && (size == 0 || size > kThreadStack)
        && ::pthread_attr_setstacksize(&attributes, kThreadStack) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}

}  // namespace

void guardStartUp()
{
    openClosedStandardDescriptors();
    QuitSignals::install();
    goWithoutAnUnusableSessionBus();
    goWithoutAStuckScreenReader();
    keepThreadStacksSmall();
    // "終了" and "説明" stay in the window's own menu bar, as designed. Handed to a desktop's
    // global menu they would show nowhere (it takes only items that open a menu, and the window's
    // bar is hidden), and asking the bus whether there is such a menu costs every start a round
    // trip.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
}
