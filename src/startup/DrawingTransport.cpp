#include "startup/DrawingTransport.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>

namespace {

constexpr char kNoSharedMemory[] = "QT_XCB_NO_MITSHM";

}  // namespace

void chooseDrawingTransport()
{
    if (!qEnvironmentVariableIsSet(kNoSharedMemory)) {
        ::setenv(kNoSharedMemory, "1", 1);
        return;
    }
    if (qgetenv(kNoSharedMemory) == "0")
        ::unsetenv(kNoSharedMemory);
}
