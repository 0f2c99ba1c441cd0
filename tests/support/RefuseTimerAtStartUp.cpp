// Linked into a copy of the program in place of nothing: from before main() runs, the periodic
// timer service refuses every timer, and the application's default exception handler writes its
// message to stderr instead of showing a message box. Every window shown is counted, so the
// fault test can tell that the program gave up before showing one.

#include "base/PeriodicTimerService.h"
#include "platform/Application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace {

int windowsShown = 0;

class ShowCounter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            ++windowsShown;
        return false;
    }
};

void countShownWindows()
{
    QCoreApplication::instance()->installEventFilter(new ShowCounter(QCoreApplication::instance()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(countShownWindows)

namespace {

[[maybe_unused]] const bool refusing = [] {
    PeriodicTimerService::instance().setRefusing(true);
    setExceptionReporter([](const QString& message) {
        std::fprintf(stderr, "%s\nwindows shown: %d\n", message.toUtf8().constData(), windowsShown);
    });
    return true;
}();

}  // namespace
