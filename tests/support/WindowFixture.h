#pragma once

#include "Unit1.h"
#include "base/PeriodicTimerService.h"
#include "controls/NewCtrls.h"
#include "controls/RndRectBtn.h"
#include "platform/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <functional>
#include <memory>

// Runs the event loop until the condition holds; false if it did not within the time given.
// The bound is generous: it is there to end a broken test, not to measure anything.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline bool isAtRest(int pos) { return pos == 32 || pos == 64 || pos == 96 || pos == 128; }

// A real main window on the real 30 ms timer, with scripted draws and the error messages caught.
struct Window {
    std::deque<int> draws;
    QStringList messages;
    std::unique_ptr<TForm1> form;

    Window()
    {
        setExceptionReporter([this](const QString& m) { messages << m; });
        form = std::make_unique<TForm1>();
        form->setDraw([this] {
            const int d = draws.empty() ? 0 : draws.front();
            if (!draws.empty())
                draws.pop_front();
            return d;
        });
        form->show();
    }
    ~Window()
    {
        form.reset();
        setExceptionReporter({});
        PeriodicTimerService::instance().setRefusing(false);
    }

    const TSlotState& state() const { return form->game().state(); }
    void clickGo() { QTest::mouseClick(form->GoButton, Qt::LeftButton); }
    void clickStop(int reel) { QTest::mouseClick(form->stopButton(reel), Qt::LeftButton); }
    bool settled() const
    {
        const auto& s = state();
        return s.settled(1) && s.settled(2) && s.settled(3) && !form->isSpinTimerOn();
    }
    // The client area's pixels for a rectangle, as the window shows them.
    QImage shown(const QRect& r) const { return form->surface().copy(r); }
};
