/*
 * Turns each event time into its lateness behind the latest grid point, then reduces these to
 * percentiles, printed in microseconds.
 */
#include "GridFigures.h"

#include "ProbeSupport.h"

namespace bench {

namespace {

// Rounds down where C++ truncates, so an event before startNs still has a lateness of zero or
// more: -5 over 10 gives -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

GridFigures readAgainstGrid(const std::vector<std::int64_t>& times, std::int64_t startNs, std::int64_t periodNs)
{
    GridFigures f;
    f.events = static_cast<int>(times.size());
    if (times.empty() || periodNs <= 0)
        return f;
    std::vector<std::int64_t> late;
    late.reserve(times.size());
    for (const std::int64_t t : times)
        late.push_back(t - (startNs + floorDiv(t - startNs, periodNs) * periodNs));
    const Percentiles p = percentiles(late);
    f.lateP50Ns = p.p50;
    f.lateP99Ns = p.p99;
    f.lateMaxNs = p.max;
    return f;
}

void reportGrid(const GridFigures& f)
{
    result("events", f.events);
    result("late_p50_us", f.lateP50Ns / 1e3);
    result("late_p99_us", f.lateP99Ns / 1e3);
    result("late_max_us", f.lateMaxNs / 1e3);
}

}  // namespace bench
