// bench_timer: BL-floor, the kernel's own periodic wake-up, without Qt.
//   bench_timer floor [--ticks N] [--phase-us P] [--cpu-from K] [--cpu-ticks M]
// A thread sleeping with clock_nanosleep(TIMER_ABSTIME) to each point of the grid, with the same
// timer slack and scheduler slice as the timer service's thread: the earliest a thread can be
// woken for a deadline, what no timer can beat. Read against the fixed grid from its start
// (GridFigures), as the program's ticks are. --phase-us places the run's start on a shared 30 ms
// grid (see phaseStartNs), so that probes run side by side keep out of each other's way.
#include "ProbeSupport.h"
#include "TickRecorder.h"

#include "base/PeriodicTimerService.h"

#include <cstdio>
#include <string>
#include <thread>

#include <sys/prctl.h>

namespace {

constexpr std::int64_t kPeriodNs = 30'000'000;

int runFloor(int ticks, int cpuFrom, int cpuTicks)
{
    TickRecorder recorder(kPeriodNs, ticks, cpuFrom, cpuTicks);
    std::thread loop([&] {
        prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
        PeriodicTimerService::requestPromptWakeups();
        const std::int64_t start = bench::nowNs();
        recorder.setGridStart(start);
        for (std::int64_t k = 1;; ++k) {
            bench::sleepUntilAbsoluteNs(start + k * kPeriodNs);
            if (!recorder.record(bench::nowNs()))
                break;
        }
    });
    loop.join();
    recorder.report();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const int ticks = static_cast<int>(bench::option(argc, argv, "--ticks", 1000));
    const int cpuFrom = static_cast<int>(bench::option(argc, argv, "--cpu-from", ticks / 10));
    const int cpuTicks = static_cast<int>(bench::option(argc, argv, "--cpu-ticks", 10'000 / 30));
    bench::sleepUntilNs(bench::phaseStartNs(bench::option(argc, argv, "--phase-us", 0)));
    bench::result("probe", mode);
    if (mode == "floor")
        return runFloor(ticks, cpuFrom, cpuTicks);
    std::fprintf(stderr, "usage: bench_timer floor [--ticks N] [--phase-us P]\n");
    return 2;
}
