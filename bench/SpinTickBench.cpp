// bench_tick: the cost of one spin tick in-process, on the headless platform.
//   bench_tick [Google Benchmark flags]    wall time per tick: the app, BL-UI and the bare rules
//   bench_tick --callgrind app|ui|core N   N ticks inside runTicks(), for
//                                          valgrind --tool=callgrind --toggle-collect='*runTicks*'
// An app tick is the whole path but the timer's wait: TimerActive hands the tick to the GUI
// thread, the game's spinTick moves the reels and draws them with three DrawReel copies, and the
// window repaints what changed. BL-UI's tick is the same in the same kind of window
// (BaselineWindow). MMTimer1 is switched off under the game, so only these ticks run.
// Under callgrind BL-UI's tick starts where it starts in play, at its own timer firing (a 20 ms
// Qt::PreciseTimer the loop waits for; the wait costs no instructions), just as the app's starts
// at TimerActive: each side pays its own way from the timer to the GUI thread. For wall time it is
// called directly, since a timer's wait would be all the figure showed.
#include "BaselineReels.h"
#include "ProbeSupport.h"

#include "Unit1.h"
#include "controls/NewCtrls.h"
#include "game/SlotGame.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Counts the window's repaints, so a tick is only over once its picture has been painted.
class RepaintCounter : public QObject {
public:
    explicit RepaintCounter(QWidget* window) { window->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

void untilRepainted(const RepaintCounter& repaints, int before)
{
    for (int i = 0; i < 1000 && repaints.count() == before; ++i)
        QCoreApplication::processEvents();
    if (repaints.count() == before) {
        std::fprintf(stderr, "bench_tick: a tick was never painted\n");
        std::exit(1);
    }
}

class TickDriver {
public:
    virtual ~TickDriver() = default;
    virtual void tick() = 0;
    // Ticks the reels have really taken so far (-1: one per tick()).
    virtual int ticksDone() const { return -1; }
};

class AppTicks : public TickDriver {
public:
    AppTicks()
    {
        m_form.setDraw([] { return 0; });
        m_form.show();
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        m_form.GoButtonClick();
        m_form.MMTimer1->setEnabled(false);
    }
    void tick() override
    {
        const int before = m_repaints.count();
        m_form.TimerActive(m_form.MMTimer1);
        if (bench::faultIs("busy"))
            bench::plantedBusyWork();
        untilRepainted(m_repaints, before);
    }

private:
    TForm1 m_form;
    RepaintCounter m_repaints{&m_form};
};

class BaselineTicks : public TickDriver {
public:
    explicit BaselineTicks(bool fromTimer) : m_fromTimer(fromTimer)
    {
        m_window.show();
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        if (m_fromTimer) {
            m_timer.setTimerType(Qt::PreciseTimer);
            m_timer.setInterval(20);
            QObject::connect(&m_timer, &QTimer::timeout, &m_window, [this] {
                m_window.reels().tickReels();
                ++m_reelTicks;
            });
            m_timer.start();
        }
    }
    void tick() override
    {
        const int before = m_repaints.count();
        if (!m_fromTimer) {
            m_window.reels().tickReels();
            ++m_reelTicks;
            untilRepainted(m_repaints, before);
            return;
        }
        for (int i = 0; i < 1000 && m_repaints.count() == before; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    int ticksDone() const override { return m_reelTicks; }

private:
    bool m_fromTimer;
    BaselineWindow m_window;
    RepaintCounter m_repaints{&m_window};
    QTimer m_timer;
    int m_reelTicks = 0;
};

// The rules alone, drawing nowhere: what the game itself costs per tick.
class NoWindow : public SlotOperations {
    void DrawReel(int, int, bool) override {}
    void DrawMascot(MascotSheet, int) override {}
    void SetStopColour(int, TColor) override {}
    void setTimer(SlotTimer, bool) override {}
    int draw0to5() override { return 0; }
};

class CoreTicks : public TickDriver {
public:
    CoreTicks() { m_game.startGame(); }
    void tick() override
    {
        m_game.spinTick();
        benchmark::DoNotOptimize(m_game.state());
    }

private:
    NoWindow m_window;
    SlotGame m_game{m_window};
};

std::unique_ptr<TickDriver> makeDriver(const std::string& which, bool fromTimer = false)
{
    if (which == "app")
        return std::make_unique<AppTicks>();
    if (which == "ui")
        return std::make_unique<BaselineTicks>(fromTimer);
    if (which == "core")
        return std::make_unique<CoreTicks>();
    return nullptr;
}

// Only these ticks are counted under callgrind (see --toggle-collect above). Neither function
// may be inlined or folded into the other, which has the same body.
[[gnu::noipa]] void runTicks(TickDriver& driver, int n)
{
    for (int i = 0; i < n; ++i)
        driver.tick();
}

[[gnu::noipa]] void warmUp(TickDriver& driver, int n)
{
    for (int i = 0; i < n; ++i)
        driver.tick();
}

void spinTick(benchmark::State& state, const char* which)
{
    auto driver = makeDriver(which);
    warmUp(*driver, 20);
    for (auto _ : state)
        driver->tick();
}

BENCHMARK_CAPTURE(spinTick, app, "app")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(spinTick, blui, "ui")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(spinTick, core, "core")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mapInterfaceFace();

    if (argc >= 4 && std::strcmp(argv[1], "--callgrind") == 0) {
        auto driver = makeDriver(argv[2], true);
        const int n = std::atoi(argv[3]);
        if (!driver || n <= 0) {
            std::fprintf(stderr, "usage: bench_tick --callgrind app|ui|core N\n");
            return 2;
        }
        warmUp(*driver, 20);
        const int before = driver->ticksDone();
        runTicks(*driver, n);
        // The ticks the reels took inside runTicks: a timer that fired twice before one repaint
        // would otherwise halve BL-UI's figure.
        std::printf("ticks=%d\n", before < 0 ? n : driver->ticksDone() - before);
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
