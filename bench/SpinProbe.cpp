// bench_spin: the main window spinning against BL-UI, on the headless platform.
//   bench_spin app|ui [--ticks N] [--phase-us P] [--cpu-from K] [--cpu-ticks M]
// "app" is the real TForm1 after "Go": MMTimer1 ticks on the timer service's thread,
// TimerActive hands each tick to the GUI thread as a queued call, the game's spinTick draws the
// three reels and the client area repaints. "ui" is BL-UI: a Qt::PreciseTimer QTimer of 30 ms
// on the GUI thread doing the same three reel copies and updates. Both record each tick's
// lateness against its absolute deadline, the drift of the run, the time from the timer's
// wake-up to the end of the repaint that shows the tick, and the process's CPU over 10 s.
#include "BaselineReels.h"
#include "ProbeSupport.h"
#include "TickRecorder.h"

#include "Unit1.h"
#include "controls/NewCtrls.h"
#include "platform/Fonts.h"
#include "platform/PeriodicTimerService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::int64_t kPeriodNs = 30'000'000;

// Ends each window repaint (the top-level window's update request, which paints every dirty
// widget and flushes the backing store) and, when the surface holds a tick that has not been
// shown yet, takes the time from that tick's wake-up to here.
class ScreenProbe : public QObject
{
public:
    explicit ScreenProbe(QWidget* window) { window->installEventFilter(this); }

    // On the GUI thread, once a tick has been drawn into the surface.
    void tickDrawn(std::int64_t wakeNs, std::int64_t deadlineNs)
    {
        if (!m_drawn)
            m_drawn = std::make_pair(wakeNs, deadlineNs);
    }

    void report() const
    {
        std::vector<std::int64_t> fromWake = m_fromWake;
        std::vector<std::int64_t> fromDeadline = m_fromDeadline;
        const bench::Percentiles w = bench::percentiles(fromWake);
        const bench::Percentiles d = bench::percentiles(fromDeadline);
        bench::result("screen_frames", static_cast<double>(m_fromWake.size()));
        bench::result("screen_p50_us", w.p50 / 1e3);
        bench::result("screen_p99_us", w.p99 / 1e3);
        bench::result("screen_max_us", w.max / 1e3);
        bench::result("due_screen_p50_us", d.p50 / 1e3);
        bench::result("due_screen_p99_us", d.p99 / 1e3);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        // Run the repaint here, so that the time below is its end.
        static_cast<QObject*>(watched)->event(event);
        const std::int64_t end = bench::nowNs();
        if (m_drawn) {
            m_fromWake.push_back(end - m_drawn->first);
            m_fromDeadline.push_back(end - m_drawn->second);
            m_drawn.reset();
        }
        return true;
    }

private:
    std::optional<std::pair<std::int64_t, std::int64_t>> m_drawn;
    std::vector<std::int64_t> m_fromWake;
    std::vector<std::int64_t> m_fromDeadline;
};

// Follows the hand-over of the app's ticks. The timer thread notes the wake-up of each tick that
// TimerActive will post (the first one after the last hand-over ran: later ones are dropped
// while one is pending, and this mirrors that rule); the GUI thread takes it when the queued
// call arrives and, once spinTick has drawn, gives it to the screen probe.
class HandOverProbe : public QObject
{
public:
    HandOverProbe(TForm1& form, ScreenProbe& screen) : m_form(form), m_screen(screen)
    {
        form.installEventFilter(this);
    }

    // On the timer thread, before TimerActive.
    void tickWoke(std::int64_t wakeNs, std::int64_t deadlineNs)
    {
        if (m_pending.exchange(true))
            return;
        m_wake.store(wakeNs, std::memory_order_relaxed);
        m_deadline.store(deadlineNs, std::memory_order_relaxed);
    }

    int otherCalls() const { return m_otherCalls; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MetaCall)
            return false;
        const std::int64_t wake = m_wake.load(std::memory_order_relaxed);
        const std::int64_t deadline = m_deadline.load(std::memory_order_relaxed);
        m_pending = false;
        const int before = m_form.game().state().TickCount;
        static_cast<QObject*>(watched)->event(event);
        if (m_form.game().state().TickCount != before)
            m_screen.tickDrawn(wake, deadline);
        else
            ++m_otherCalls;
        return true;
    }

private:
    TForm1& m_form;
    ScreenProbe& m_screen;
    std::atomic<bool> m_pending{false};
    std::atomic<std::int64_t> m_wake{0};
    std::atomic<std::int64_t> m_deadline{0};
    int m_otherCalls = 0;
};

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

int runApp(TickRecorder& recorder, std::int64_t phaseUs)
{
    TForm1 form;
    form.setDraw([] { return 0; });
    form.show();
    settle(300);

    ScreenProbe screen(&form);
    HandOverProbe handOver(form, screen);
    std::atomic<long> serviceTid{0};
    std::atomic<bool> quitPosted{false};
    // Wrapped round the window's own handler: the tick still goes through TimerActive.
    form.MMTimer1->setOnTimer([&](QObject* sender) {
        const std::int64_t wake = bench::nowNs();
        const std::int64_t deadline = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          PeriodicTimerService::tickDeadline().time_since_epoch())
                                          .count();
        if (recorder.count() == 0) {
            recorder.setGridStart(deadline - kPeriodNs);
            serviceTid = bench::currentTid();
        }
        handOver.tickWoke(wake, deadline);
        form.TimerActive(sender);
        if (!recorder.record(wake, deadline) && !quitPosted.exchange(true))
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });

    // The service arms the first tick one period from "Go", so "Go" sits on the probe's phase.
    bench::sleepUntilNs(bench::phaseStartNs(phaseUs));
    form.GoButtonClick();  // never stopped: the reels spin at full speed for the whole run
    long switchesBefore = -1;
    QTimer::singleShot(100, [&] { switchesBefore = bench::threadVoluntarySwitches(serviceTid); });
    QApplication::exec();
    const long switches = bench::threadVoluntarySwitches(serviceTid) - switchesBefore;
    form.MMTimer1->setEnabled(false);

    recorder.report();
    screen.report();
    bench::result("service_wakeups_per_tick", static_cast<double>(switches) / (recorder.count() - 4));
    bench::result("other_queued_calls", handOver.otherCalls());
    return 0;
}

int runBaseline(TickRecorder& recorder, std::int64_t phaseUs)
{
    BaselineReels window;
    window.show();
    settle(300);

    ScreenProbe screen(&window);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(30);
    std::int64_t due = 0;
    std::int64_t lastWake = 0;
    QObject::connect(&timer, &QTimer::timeout, &window, [&] {
        const std::int64_t wake = bench::nowNs();
        // The deadline QTimer itself keeps: one period after the last, unless that has passed
        // by the time the timer fired, when it restarts one period from then.
        due += kPeriodNs;
        if (lastWake != 0 && due < lastWake)
            due = lastWake + kPeriodNs;
        lastWake = wake;
        window.tickReels();
        screen.tickDrawn(wake, due);
        if (!recorder.record(wake, due))
            QCoreApplication::quit();
    });

    bench::sleepUntilNs(bench::phaseStartNs(phaseUs));
    due = bench::nowNs();
    recorder.setGridStart(due);
    timer.start();
    QApplication::exec();
    timer.stop();

    recorder.report();
    screen.report();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "app" && mode != "ui") {
        std::fprintf(stderr, "usage: bench_spin app|ui [--ticks N] [--phase-us P]\n");
        return 2;
    }
    const int ticks = static_cast<int>(bench::option(argc, argv, "--ticks", 1000));
    const int cpuFrom = static_cast<int>(bench::option(argc, argv, "--cpu-from", ticks / 10));
    const int cpuTicks = static_cast<int>(bench::option(argc, argv, "--cpu-ticks", 10'000 / 30));
    const std::int64_t phaseUs = bench::option(argc, argv, "--phase-us", 0);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mapInterfaceFace();
    bench::result("probe", mode);
    TickRecorder recorder(kPeriodNs, ticks, cpuFrom, cpuTicks);
    recorder.setWatchedThread(bench::currentTid());
    return mode == "app" ? runApp(recorder, phaseUs) : runBaseline(recorder, phaseUs);
}
