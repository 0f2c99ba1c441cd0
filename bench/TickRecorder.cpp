/*
 * Collects the wake-up times of a periodic tick and turns them into printed figures once the run
 * is over. The ticking thread calls record() once per wake-up, and CPU time and thread switches
 * are sampled at just two of those ticks, so measuring adds little to the run. report() reads the
 * plain vectors without a lock, so it must wait until that thread has stopped recording, as the
 * floor probe does by joining first.
 */
#include "TickRecorder.h"

#include "GridFigures.h"
#include "ProbeSupport.h"

TickRecorder::TickRecorder(std::int64_t periodNs, int ticks, int cpuFromTick, int cpuTicks)
    : m_period(periodNs),
      m_ticks(ticks),
      m_cpuFrom(cpuFromTick),
      m_cpuTicks(cpuTicks)
{
    // Room for the whole run up front, so no push_back reallocates in the middle of a timed tick.
    m_wakes.reserve(static_cast<std::size_t>(ticks));
}

bool TickRecorder::record(std::int64_t wakeNs)
{
    if (done())
        return false;
    m_wakes.push_back(wakeNs);
    const int n = static_cast<int>(m_wakes.size());
    // Stored after the push: the release pairs with the acquire in count(), so a thread that sees
    // done() also sees the wake-ups behind it.
    m_recorded.store(n, std::memory_order_release);
    // n counts from 1. With cpuFrom 100 and cpuTicks 333 the window opens at tick 100 and closes
    // at tick 433.
    if (n == m_cpuFrom) {
        m_cpuStartNs = bench::processCpuNs();
        if (m_serverPid)
            m_serverStartNs = bench::processRunNs(m_serverPid);
        m_cpuStartWall = wakeNs;
        m_switchesStart = bench::threadSwitches();
    } else if (n == m_cpuFrom + m_cpuTicks) {
        m_cpuNs = bench::processCpuNs() - m_cpuStartNs;
        const std::int64_t server = m_serverPid ? bench::processRunNs(m_serverPid) : -1;
        if (server >= 0 && m_serverStartNs >= 0)
            m_serverNs = server - m_serverStartNs;
        m_cpuWallNs = wakeNs - m_cpuStartWall;
        m_switchesEnd = bench::threadSwitches();
    }
    return !done();
}

void TickRecorder::report() const
{
    using bench::result;
    const std::size_t n = m_wakes.size();
    result("ticks", static_cast<double>(n));
    if (n == 0)
        return;

    bench::resultExact("grid_start_ns", m_start);
    bench::resultExact("period_ns", m_period);
    bench::resultWindow(m_start, m_wakes.back());
    bench::reportGrid(bench::readAgainstGrid(m_wakes, m_start, m_period));

    // Still -1 when the run ended before the window closed; the CPU figures are then left out.
    if (m_cpuNs >= 0) {
        result("cpu_window_s", static_cast<double>(m_cpuWallNs) / 1e9);
        // Scaled to exactly 10 s of wall time, so runs of slightly different length compare.
        const double toTenSeconds = 10e9 / static_cast<double>(m_cpuWallNs);
        result("cpu_10s_ms", static_cast<double>(m_cpuNs) / 1e6 * toTenSeconds);
        // What the player's machine pays: the process and the X server drawing for it.
        if (m_serverNs >= 0) {
            result("server_cpu_10s_ms", static_cast<double>(m_serverNs) / 1e6 * toTenSeconds);
            result("with_server_cpu_10s_ms", static_cast<double>(m_cpuNs + m_serverNs) / 1e6 * toTenSeconds);
        }
        // Wake-ups per tick of the whole process, every thread (Qt's X event reader, its painting
        // pool, the timer's own).
        long all = 0;
        for (const bench::ThreadSwitches& t : m_switchesEnd)
            all += t.switches - bench::switchesOf(m_switchesStart, t.tid);
        result("wakeups_per_tick", static_cast<double>(all) / m_cpuTicks);
    }
}
