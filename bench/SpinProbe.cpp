// bench_spin: the main window spinning against BL-UI.
//   bench_spin app|ui [--ticks N] [--phase-us P] [--cpu-from K] [--cpu-ticks M] [--title T]
//                     [--settle-ms S] [--zoom Z] [--ir-from K] [--ir-ticks M] [--top]
//                     [--server-pid PID] [--ir-server-pid PID]
// "app" is the real TForm1 after "Go": MMTimer1 ticks on the timer service's thread,
// TimerActive hands each tick to the GUI thread as a queued call, the game's spinTick draws the
// three reels and the client area repaints. "ui" is BL-UI: a Qt::PreciseTimer QTimer of 30 ms
// on the GUI thread doing the same three reel copies and updates, in the same kind of window
// (BaselineWindow). Both read, against one fixed 30 ms grid, each tick's wake-up, and the CPU and
// the process's wake-ups over 10 s.
// bench.sh runs it on a private X server, where a frame-pacing probe (frame_pacing.py) watches
// the same window from outside; --title names the window for it, and --settle-ms gives it time
// to find the window before the first tick. BENCH_FAULT=late|busy|guilate plants a fault.
// --zoom runs the program at that zoom (TZoom, as --zoom does for the program) and BL-UI laid out
// at that zoom, repainting the same n x reel rectangles (BaselineWindow). Under callgrind
// the instructions of the whole process, every thread, are counted over M drawn ticks from the
// K-th (--ir-from, --ir-ticks): the counts are dumped at both ends of the window, the second part
// being the window. The X server, when it runs under callgrind too (--ir-server-pid), has its
// counts dumped at the same two ends (see InstructionWindow). BENCH_FAULT=earlywork plants work
// on another thread before the first tick.
// --server-pid names the X server this window alone draws on, whose CPU is counted with the
// process's. --top puts the window at the top right, for a third window beside the pair (bench.sh
// runs the program's twin there).
#include "BaselineReels.h"
#include "FirstFrameProbe.h"
#include "GridFigures.h"
#include "ProbeSupport.h"
#include "TickRecorder.h"

#include "Unit1.h"
#include "base/PeriodicTimerService.h"
#include "controls/NewCtrls.h"
#include "platform/Fonts.h"
#include "startup/DrawingTransport.h"

#include "zoom/Zoom.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_HAVE_CALLGRIND 1
#endif

namespace {

constexpr std::int64_t kPeriodNs = 30'000'000;

// Planted (BENCH_FAULT=earlywork): work on a thread of its own, over before the first tick. The
// thread stays, asleep, to the end, so its counts stay the process's; the instruction window must
// not take them in.
void plantEarlyWork()
{
    static std::atomic<bool> done{false};
    std::thread([] {
        volatile std::uint64_t sink = 0;
        for (std::uint64_t i = 0; i < 20'000'000; ++i)
            sink = sink + i;
        done.store(true);
        for (;;)
            ::pause();
    }).detach();
    while (!done.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The drawn ticks over which callgrind counts: outside valgrind the requests do nothing. With the
// X server under callgrind as well, its counts are dumped at each end too, once it has handled
// everything sent before that end: the server's window then holds the work of the requests the
// process's window sent, and one round trip more.
class InstructionWindow {
public:
    InstructionWindow(int from, int ticks, long serverPid) : m_from(from), m_ticks(ticks), m_serverPid(serverPid) {}

    // On the GUI thread, each time a tick has been drawn.
    void drawn()
    {
        const int drawn = m_drawn.fetch_add(1, std::memory_order_acq_rel) + 1;
#ifdef BENCH_HAVE_CALLGRIND
        // A dump starts the window: it empties every thread's counts, where a zeroing request
        // empties only the calling thread's, and the rest (Qt's bus thread starting up, the timer
        // thread's first ticks) would be counted as the window's.
        // The process's dump comes after the server's at the start and before it at the end, so
        // that the round trip and the control command are outside the process's window.
        if (drawn == m_from) {
            dumpServerCounts();
            CALLGRIND_DUMP_STATS_AT("before the drawn ticks");
        } else if (drawn == m_from + m_ticks) {
            CALLGRIND_DUMP_STATS_AT("drawn ticks");
            dumpServerCounts();
        }
#else
        (void)drawn;
#endif
    }

    // Whether the run may end: under valgrind, ticks are dropped while the GUI thread is slow,
    // so the run goes on past its ticks until the window has all of its drawn ones. Any thread.
    bool complete() const
    {
#ifdef BENCH_HAVE_CALLGRIND
        if (RUNNING_ON_VALGRIND)
            return m_drawn.load(std::memory_order_acquire) >= m_from + m_ticks;
#endif
        return true;
    }

    void report() const
    {
#ifdef BENCH_HAVE_CALLGRIND
        if (RUNNING_ON_VALGRIND && m_drawn.load() >= m_from + m_ticks && !m_serverFailed)
            bench::result("ir_window_ticks", m_ticks);
#endif
    }

private:
    // The GUI thread waits for the command: nothing more reaches the server until it is done.
    void dumpServerCounts()
    {
        if (m_serverPid == 0)
            return;
        syncWithDisplay();
        const std::string command = "callgrind_control -d " + std::to_string(m_serverPid) + " >/dev/null";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "bench_spin: the X server's counts could not be dumped\n");
            m_serverFailed = true;
        }
    }

    int m_from;
    int m_ticks;
    long m_serverPid;
    bool m_serverFailed = false;
    std::atomic<int> m_drawn{0};
};

// The GUI-side fault: the GUI thread busy elsewhere for 4 ms before each tick is drawn.
void plantedGuiDelay()
{
    if (bench::faultIs("guilate"))
        bench::sleepUntilNs(bench::nowNs() + 4'000'000);
}

// Bottom left (the app) or bottom right (BL-UI) of the screen, at any zoom, or its top right
// (--top): the X server reports no damage for a part of a window that another one covers, and
// the rest probes' windows sit in the middle of the screen and at its top left.
enum class Corner { BottomLeft, BottomRight, TopRight };

void placeAt(QWidget& window, Corner corner)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    const QSize size = window.frameGeometry().size();
    const int left = corner == Corner::BottomLeft ? room.left() : room.right() + 1 - size.width();
    const int top = corner == Corner::TopRight ? room.top() : room.bottom() + 1 - size.height();
    window.move(left, top);
}

// Follows the hand-over of the app's ticks to the GUI thread: the queued call TimerActive posts
// is where the planted GUI-side delay goes, and where a drawn tick is counted for the
// instruction window.
class HandOverProbe : public QObject {
public:
    HandOverProbe(TForm1& form, InstructionWindow& instructions) : m_form(form), m_instructions(instructions)
    {
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MetaCall)
            return false;
        const int before = m_form.game().state().TickCount;
        plantedGuiDelay();
        static_cast<QObject*>(watched)->event(event);
        if (m_form.game().state().TickCount != before)
            m_instructions.drawn();
        return true;
    }

private:
    TForm1& m_form;
    InstructionWindow& m_instructions;
};

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Run {
    TickRecorder& recorder;
    std::int64_t phaseUs;
    int settleMs;
    QString title;
    int zoom;
    InstructionWindow& instructions;
    bool top;
};

// How late the planted late fault makes a tick: 10 to 20 ms, scattered but the same every run,
// and still inside the period, so no slot goes without its tick.
std::int64_t plantedLatenessNs(int call)
{
    return 10'000'000 + (static_cast<std::int64_t>(call) * 7919 % 101) * 100'000;
}

int runApp(const Run& run)
{
    TickRecorder& recorder = run.recorder;
    // As the program's start-up does with --zoom: the window must fit the screen at that zoom.
    TZoom::instance().keepOnScreen(QSize(TForm1::kClientWidth, TForm1::kClientHeight));
    TZoom::instance().start(run.zoom);
    bench::result("zoom", TZoom::instance().factor());
    TForm1 form;
    form.setDraw([] { return 0; });
    if (!run.title.isEmpty())
        form.setWindowTitle(run.title);
    form.show();
    placeAt(form, run.top ? Corner::TopRight : Corner::BottomLeft);
    settle(run.settleMs);

    HandOverProbe handOver(form, run.instructions);
    std::atomic<bool> quitPosted{false};
    int calls = 0;
    // Wrapped round the window's own handler: the tick still goes through TimerActive.
    form.MMTimer1->setOnTimer([&](QObject* sender) {
        std::int64_t wake = bench::nowNs();
        if (bench::faultIs("late") && recorder.count() > 0) {
            bench::sleepUntilNs(wake + plantedLatenessNs(calls));
            wake = bench::nowNs();
        }
        if (recorder.count() == 0) {
            const std::int64_t deadline = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              PeriodicTimerService::tickDeadline().time_since_epoch())
                                              .count();
            recorder.setGridStart(deadline - kPeriodNs);
        }
        ++calls;
        form.TimerActive(sender);
        if (bench::faultIs("busy"))
            bench::plantedBusyWork();
        const bool more = recorder.record(wake);
        if (!more && run.instructions.complete() && !quitPosted.exchange(true))
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });

    // The service arms the first tick one period from "Go", so "Go" sits on the probe's phase.
    bench::sleepUntilNs(bench::phaseStartNs(run.phaseUs));
    form.GoButtonClick();  // never stopped: the reels spin at full speed for the whole run
    QApplication::exec();
    form.MMTimer1->setEnabled(false);

    recorder.report();
    run.instructions.report();
    return 0;
}

int runBaseline(const Run& run)
{
    TickRecorder& recorder = run.recorder;
    // The one scheduler request the program's timer thread makes: a short slice, so that on a
    // busy machine the woken thread is let in at once; and the same 1 µs timer slack.
    PeriodicTimerService::requestPromptWakeups();
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    bench::result("zoom", run.zoom);
    BaselineWindow window(run.zoom);
    if (!run.title.isEmpty())
        window.setWindowTitle(run.title);
    window.show();
    placeAt(window, run.top ? Corner::TopRight : Corner::BottomRight);
    settle(run.settleMs);

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(30);
    QObject::connect(&timer, &QTimer::timeout, &window, [&] {
        const std::int64_t wake = bench::nowNs();
        window.reels().tickReels();
        run.instructions.drawn();
        if (!recorder.record(wake) && run.instructions.complete())
            QCoreApplication::quit();
    });

    bench::sleepUntilNs(bench::phaseStartNs(run.phaseUs));
    recorder.setGridStart(bench::nowNs());
    timer.start();
    QApplication::exec();
    timer.stop();

    recorder.report();
    run.instructions.report();
    return 0;
}

}  // namespace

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

    const int zoom = static_cast<int>(bench::option(argc, argv, "--zoom", 1));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both as the program's start-up has them: whole-number scales, and measures in screen pixels.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    // Both sides send their pictures to the X server as the program's start-up chooses.
    chooseDrawingTransport();
    QApplication app(argc, argv);
    mapInterfaceFace();
    bench::result("probe", mode);
    TickRecorder recorder(kPeriodNs, ticks, cpuFrom, cpuTicks);
    if (const long server = static_cast<long>(bench::option(argc, argv, "--server-pid", 0)))
        recorder.setServerPid(server);
    bench::plantedFault();
    if (bench::faultIs("earlywork"))
        plantEarlyWork();
    InstructionWindow instructions(static_cast<int>(bench::option(argc, argv, "--ir-from", 10)),
                                   static_cast<int>(bench::option(argc, argv, "--ir-ticks", 40)),
                                   static_cast<long>(bench::option(argc, argv, "--ir-server-pid", 0)));
    const Run run{recorder,
                  phaseUs,
                  static_cast<int>(bench::option(argc, argv, "--settle-ms", 300)),
                  QString::fromStdString(bench::stringOption(argc, argv, "--title", "")),
                  zoom,
                  instructions,
                  bench::hasFlag(argc, argv, "--top")};
    return mode == "app" ? runApp(run) : runBaseline(run);
}
