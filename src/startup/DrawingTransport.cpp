/*
 * Sets or drops one environment variable before Qt reads it and restores it afterwards; usersOwn
 * carries the user's value between the two calls, so the choice has to come first.
 */
#include "startup/DrawingTransport.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <optional>

namespace {

constexpr char kNoSharedMemory[] = "QT_XCB_NO_MITSHM";

// The user's own value, or none: what handDrawingTransportBack puts back.
std::optional<QByteArray> usersOwn;

}  // namespace

void chooseDrawingTransport()
{
    usersOwn.reset();
    if (!qEnvironmentVariableIsSet(kNoSharedMemory)) {
        ::setenv(kNoSharedMemory, "1", 1);
        return;
    }
    usersOwn = qgetenv(kNoSharedMemory);
    if (*usersOwn == "0")
        ::unsetenv(kNoSharedMemory);
}

void handDrawingTransportBack()
{
    // A variable the user set to nothing counts as set and comes back empty.
    if (usersOwn)
        ::setenv(kNoSharedMemory, usersOwn->constData(), 1);
    else
        ::unsetenv(kNoSharedMemory);
}
