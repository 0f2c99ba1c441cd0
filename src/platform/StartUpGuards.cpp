#include "platform/StartUpGuards.h"

#include "platform/QuitSignals.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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
// after we quit. A game has no business starting a session's bus: point the library at an
// address that fails at once. Done while main is still the only thread, so changing the
// environment is safe; programs started from ours (the link's browser) see the same.
void leaveAnAbsentSessionBusAbsent()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if ((address != nullptr && *address != '\0') || sessionBusSocketInRuntimeDir())
        return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
}

} // namespace

void guardStartUp()
{
    openClosedStandardDescriptors();
    QuitSignals::install();
    leaveAnAbsentSessionBusAbsent();
    // "終了" and "説明" stay in the window's own menu bar, as designed. Handed to a desktop's
    // global menu they would show nowhere (it takes only items that open a menu, and the window's
    // bar is hidden), and asking the bus whether there is such a menu costs every start a round
    // trip.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
}
