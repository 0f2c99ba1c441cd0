#pragma once

#include "ProbeSupport.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The figures of one run of a periodic tick: each tick's wake-up read against the fixed grid
// (start plus whole periods, see GridFigures), and the process's CPU time over a window of the
// run. The same recorder serves our timer service and the baselines, so their figures mean the
// same thing.
class TickRecorder {
public:
    // cpuFromTick and cpuTicks place the CPU window: it opens at that tick's wake-up and closes
    // cpuTicks ticks later.
    TickRecorder(std::int64_t periodNs, int ticks, int cpuFromTick, int cpuTicks);

    // The ideal grid's origin: tick k is ideally due at start + k periods.
    void setGridStart(std::int64_t startNs) { m_start = startNs; }
    std::int64_t gridStart() const { return m_start; }
    std::int64_t period() const { return m_period; }

    // The display server this window alone draws on: its CPU over the same window is counted too.
    void setServerPid(long pid) { m_serverPid = pid; }

    // The tick's wake-up. Returns false once the run has all its ticks.
    bool record(std::int64_t wakeNs);
    // Safe from any thread while the ticking thread records.
    bool done() const { return count() >= m_ticks; }
    int count() const { return m_recorded.load(std::memory_order_acquire); }

    // Writes the figures as key=value lines.
    void report() const;

private:
    std::int64_t m_start = 0;
    std::int64_t m_period;
    int m_ticks;
    int m_cpuFrom;
    int m_cpuTicks;
    std::int64_t m_cpuStartNs = 0;
    std::int64_t m_cpuStartWall = 0;
    std::int64_t m_cpuNs = -1;
    long m_serverPid = 0;
    std::int64_t m_serverStartNs = -1;
    std::int64_t m_serverNs = -1;
    // Every thread's switches at the CPU window's start and end.
    std::vector<bench::ThreadSwitches> m_switchesStart;
    std::vector<bench::ThreadSwitches> m_switchesEnd;
    std::int64_t m_cpuWallNs = 0;
    std::vector<std::int64_t> m_wakes;
    // Ticks recorded so far: the vectors belong to the ticking thread, this is what others read.
    std::atomic<int> m_recorded{0};
};
