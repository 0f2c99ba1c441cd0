// bench_timer: the bare timer service against the kernel's floor, without Qt.
//   bench_timer service|floor [--ticks N] [--phase-us P] [--cpu-from K] [--cpu-ticks M]
// "service" arms one 30 ms timer of PeriodicTimerService and records each callback's wake-up.
// "floor" is BL-floor: a thread sleeping with clock_nanosleep(TIMER_ABSTIME) to each point of the
// grid, with the same timer slack and scheduler slice as the service's thread: the earliest a
// thread can be woken for a deadline, what no timer can beat. Both are read against the same
// fixed grid (GridFigures): the service's from one period before its first deadline, BL-floor's
// from its start.
// BENCH_FAULT=skip|burst|drift plants a fault in the service run (see plantedFault). --phase-us places the run's start on a shared 30 ms grid
// (see phaseStartNs), so that probes run side by side keep out of each other's way.
#include "ProbeSupport.h"
#include "TickRecorder.h"

#include "base/PeriodicTimerService.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include <sys/prctl.h>

namespace {

constexpr std::int64_t kPeriodNs = 30'000'000;

struct ServiceRun {
    TickRecorder recorder;
    std::atomic<bool> finished{false};
    std::atomic<long> tid{0};
    int calls = 0;
};

void serviceTick(std::uint32_t id, void* user)
{
    const std::int64_t wake = bench::nowNs();
    auto& run = *static_cast<ServiceRun*>(user);
    const std::int64_t deadline
        = std::chrono::duration_cast<std::chrono::nanoseconds>(PeriodicTimerService::tickDeadline().time_since_epoch())
              .count();
    if (run.recorder.count() == 0) {
        run.recorder.setGridStart(deadline - kPeriodNs);
        run.tid = bench::currentTid();
    }
    ++run.calls;
    if (bench::faultIs("skip") && run.calls % 20 == 10)
        return;  // the tick never arrives
    bool more = run.recorder.record(wake);
    if (more && bench::faultIs("burst") && run.calls % 20 == 10) {
        // Two catch-up ticks 8 ms apart right behind this one: three in one period.
        for (int k = 0; k < 2 && more; ++k) {
            bench::sleepUntilNs(wake + (k + 1) * 8'000'000);
            more = run.recorder.record(bench::nowNs());
        }
    }
    if (!more) {
        // From the callback itself: returns at once and no further tick follows.
        PeriodicTimerService::instance().cancel(id);
        run.finished = true;
        run.finished.notify_all();
    }
}

int runService(int ticks, int cpuFrom, int cpuTicks)
{
    ServiceRun run{TickRecorder(kPeriodNs, ticks, cpuFrom, cpuTicks)};
    PeriodicTimerService& service = PeriodicTimerService::instance();
    const std::uint32_t periodMs = bench::faultIs("drift") ? 31 : 30;
    if (service.start(periodMs, &serviceTick, &run) == 0) {
        std::fprintf(stderr, "bench_timer: the service gave no timer\n");
        return 1;
    }
    while (run.recorder.count() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const long switchesBefore = bench::threadVoluntarySwitches(run.tid);
    run.finished.wait(false);
    const long switches = bench::threadVoluntarySwitches(run.tid) - switchesBefore;
    run.recorder.report();
    bench::result("service_wakeups_per_tick", static_cast<double>(switches) / (ticks - 1));
    return 0;
}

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
    bench::plantedFault();
    if (mode == "service")
        return runService(ticks, cpuFrom, cpuTicks);
    if (mode == "floor")
        return runFloor(ticks, cpuFrom, cpuTicks);
    std::fprintf(stderr, "usage: bench_timer service|floor [--ticks N] [--phase-us P]\n");
    return 2;
}
