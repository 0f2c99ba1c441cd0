// bench_app: the program's own start-up and rest, for comparison with BL-UI's window (bench_bl_qt).
//   bench_app --first-frame LAUNCH_NS   start as the program does, time the first frame, exit
//   bench_app --rest SECONDS [--rest-after S]
//                                       start, play one losing game, leave it S s, then measure
// The start-up is the program's own, startApplication() as main calls it, with the probe's
// options kept from it. BENCH_FAULT=slowstart|bloat plants a start-up fault,
// BENCH_FAULT=restless one at rest (see ProbeSupport.h).
#include "FirstFrameProbe.h"
#include "ProbeSupport.h"

#include "Unit1.h"
#include "controls/NewCtrls.h"
#include "startup/StartApplication.h"

#include <QApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool runUntil(const std::function<bool()>& condition, int milliseconds)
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

// One game on the real spin timer that ends in neither a win nor a near miss (each stop is
// pressed only when it cannot match the first), so no show keeps running afterwards and the
// window is truly at rest.
bool playLosingGame(TForm1& form)
{
    const auto& s = form.game().state();
    form.GoButtonClick();
    if (!runUntil([&] { return s.TickCount >= 30; }, 5000))
        return false;
    form.BT1Click();
    const int first = s.reel(1).StopTarget;
    for (int reel = 2; reel <= 3; ++reel) {
        if (!runUntil([&] { return SlotGame::stopTargetFor(s.reel(reel).ReelPos) != first; }, 5000))
            return false;
        reel == 2 ? form.BT2Click() : form.BT3Click();
    }
    return runUntil([&] { return !form.isSpinTimerOn(); }, 5000);
}

// The start-up faults: work and memory before the window is made, or no guards at all.
void plantStartUpFault()
{
    if (bench::faultIs("slowstart")) {
        const std::int64_t until = bench::nowNs() + 100'000'000;
        while (bench::nowNs() < until) {}
    } else if (bench::faultIs("bloat")) {
        constexpr std::size_t size = 24u << 20;
        static char* volatile kept = new char[size];
        std::memset(kept, 1, size);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::int64_t launchNs = bench::option(argc, argv, "--first-frame", 0);
    const int restSeconds = static_cast<int>(bench::option(argc, argv, "--rest", 0));
    const int restAfter = static_cast<int>(bench::option(argc, argv, "--rest-after", 0));
    if (launchNs == 0 && restSeconds == 0) {
        std::fprintf(stderr, "usage: bench_app --first-frame LAUNCH_NS | --rest SECONDS [--rest-after SECONDS]\n");
        return 2;
    }
    if (restSeconds > 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The program starts with no options of its own; the probe's are for the probe.
    static int programArgc = 1;
    static char* programArgv[] = {argv[0], nullptr};
    std::unique_ptr<FirstFrameProbe> firstFrame;
    StartUpHooks hooks;
    hooks.beforeDisplay = plantStartUpFault;
    hooks.afterDisplay = [&] {
        if (launchNs > 0)
            firstFrame = std::make_unique<FirstFrameProbe>(launchNs);
    };
    StartedApplication program = startApplication(programArgc, programArgv, hooks);
    if (program.exitCode)
        return *program.exitCode;
    TForm1& form = *program.mainWindow;
    form.show();
    bench::result("probe", "app");
    if (launchNs > 0)
        return QApplication::exec();

    std::atomic<long> serviceTid{0};
    form.MMTimer1->setOnTimer([&](QObject* sender) {
        serviceTid = bench::currentTid();
        form.TimerActive(sender);
    });
    if (!playLosingGame(form) || serviceTid == 0) {
        std::fprintf(stderr, "bench_app: the game did not come to rest\n");
        return 1;
    }
    runUntil([] { return false; }, 300);  // the last repaint and the idle face
    if (bench::faultIs("restless")) {
        form.MMTimer1->setOnTimer([&form](QObject*) { QMetaObject::invokeMethod(&form, [&form] { form.update(); }); });
        form.MMTimer1->setEnabled(true);
    }
    measureRest(restSeconds, serviceTid, restAfter);
    return 0;
}
