#include "TickRecorder.h"

#include "ProbeSupport.h"

#include <algorithm>

TickRecorder::TickRecorder(std::int64_t periodNs, int ticks, int cpuFromTick, int cpuTicks)
    : m_period(periodNs), m_ticks(ticks), m_cpuFrom(cpuFromTick), m_cpuTicks(cpuTicks)
{
    m_wakes.reserve(static_cast<std::size_t>(ticks));
    m_deadlines.reserve(static_cast<std::size_t>(ticks));
}

bool TickRecorder::record(std::int64_t wakeNs, std::int64_t deadlineNs)
{
    if (done())
        return false;
    m_wakes.push_back(wakeNs);
    m_deadlines.push_back(deadlineNs);
    const int n = static_cast<int>(m_wakes.size());
    m_recorded.store(n, std::memory_order_release);
    if (n == m_cpuFrom) {
        m_cpuStartNs = bench::processCpuNs();
        m_sysStartNs = bench::processSystemCpuNs();
        m_cpuStartWall = wakeNs;
        if (m_guiTid)
            m_guiSwitchesStart = bench::threadVoluntarySwitches(m_guiTid);
    } else if (n == m_cpuFrom + m_cpuTicks) {
        m_cpuNs = bench::processCpuNs() - m_cpuStartNs;
        m_sysNs = bench::processSystemCpuNs() - m_sysStartNs;
        m_cpuWallNs = wakeNs - m_cpuStartWall;
        if (m_guiTid)
            m_guiSwitches = bench::threadVoluntarySwitches(m_guiTid) - m_guiSwitchesStart;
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

    std::vector<std::int64_t> late(n);
    int wholePeriodLate = 0;
    int bursts = 0;
    for (std::size_t i = 0; i < n; ++i) {
        late[i] = m_wakes[i] - m_deadlines[i];
        if (late[i] >= m_period)
            ++wholePeriodLate;
        // Two ticks closer than half a period apart are catch-up ticks, which a player sees as a
        // jerk of the reels.
        if (i > 0 && m_wakes[i] - m_wakes[i - 1] < m_period / 2)
            ++bursts;
    }
    bench::Percentiles p = bench::percentiles(late);
    result("late_p50_us", p.p50 / 1e3);
    result("late_p99_us", p.p99 / 1e3);
    result("late_max_us", p.max / 1e3);
    result("late_min_us", static_cast<double>(late.front()) / 1e3);
    result("period_late_ticks", wholePeriodLate);
    result("burst_ticks", bursts);

    // Drift: where tick k lands against the ideal grid start + k periods, at the end and halfway,
    // and the least-squares slope of that error over the run, which says whether it accumulates.
    const auto gridError = [&](std::size_t i) {
        return static_cast<double>(m_wakes[i] - (m_start + static_cast<std::int64_t>(i + 1) * m_period));
    };
    result("drift_us", gridError(n - 1) / 1e3);
    result("drift_half_us", gridError(n / 2 - (n >= 2 ? 1 : 0)) / 1e3);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i + 1);
        const double y = gridError(i);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double dn = static_cast<double>(n);
    const double denom = dn * sxx - sx * sx;
    const double slope = denom != 0 ? (dn * sxy - sx * sy) / denom : 0;
    result("drift_slope_ns_per_tick", slope);

    if (m_cpuNs >= 0) {
        result("cpu_window_s", static_cast<double>(m_cpuWallNs) / 1e9);
        // Scaled to exactly 10 s of wall time, so runs of slightly different length compare.
        const double toTenSeconds = 10e9 / static_cast<double>(m_cpuWallNs);
        result("cpu_10s_ms", static_cast<double>(m_cpuNs) / 1e6 * toTenSeconds);
        result("cpu_sys_10s_ms", static_cast<double>(m_sysNs) / 1e6 * toTenSeconds);
        if (m_guiSwitches >= 0)
            result("gui_wakeups_per_tick", static_cast<double>(m_guiSwitches) / m_cpuTicks);
    }
}
