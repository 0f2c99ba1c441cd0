#include "startup/ScaleFactor.h"

#include "ProgramInfo.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kScaleFactor[] = "QT_SCALE_FACTOR";

}  // namespace

void settleScaleFactor()
{
    const QByteArray given = qgetenv(kScaleFactor);
    if (given.isEmpty())
        return;
    bool isNumber = false;
    const double factor = given.toDouble(&isNumber);
    if (!isNumber)
        return;
    if (!std::isfinite(factor) || factor <= 0) {
        std::fprintf(stderr, "%s: %s=%s is no scale factor: the windows keep their own size\n", POTESLOT_PROGRAM,
                     kScaleFactor, given.constData());
        ::unsetenv(kScaleFactor);
        return;
    }
    // Half a step rounds up, as for the screen's factor; too large a number is the user's own.
    const double whole = std::max(1.0, std::round(factor));
    if (whole != factor)
        ::setenv(kScaleFactor, QByteArray::number(whole, 'f', 0).constData(), 1);
}
