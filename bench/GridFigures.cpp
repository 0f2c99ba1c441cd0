/*
 * Reads event times against a fixed grid and sums up how well they kept to it. One pass floors
 * each time to a slot and counts the gaps and repeats; the raw remainders go to the percentiles,
 * an unwrapped copy to the slope fit. The figures are then written as key=value lines.
 */
#include "GridFigures.h"

#include "ProbeSupport.h"

#include <algorithm>

namespace bench {

namespace {

// Rounds down where C++ division rounds toward zero: -5 over 30 gives -1, not 0, so an event
// before the start still has a lateness of 25, not -5.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

double leastSquaresSlope(const std::vector<double>& xs, const std::vector<double>& ys)
{
    const std::size_t n = std::min(xs.size(), ys.size());
    if (n < 2)
        return 0;
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += xs[i];
        my += ys[i];
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxx += (xs[i] - mx) * (xs[i] - mx);
        sxy += (xs[i] - mx) * (ys[i] - my);
    }
    return sxx != 0 ? sxy / sxx : 0;
}

GridFigures readAgainstGrid(const std::vector<std::int64_t>& times, std::int64_t startNs, std::int64_t periodNs)
{
    GridFigures f;
    f.events = static_cast<int>(times.size());
    if (times.empty() || periodNs <= 0)
        return f;
    std::vector<std::int64_t> late;
    std::vector<double> index, unwrapped;
    late.reserve(times.size());
    std::int64_t lastSlot = 0;  // the grid's origin: the first event is due one period on
    double previous = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const std::int64_t slot = floorDiv(times[i] - startNs, periodNs);
        const std::int64_t lateness = times[i] - (startNs + slot * periodNs);
        late.push_back(lateness);
        if (slot > lastSlot + 1)
            f.missed += static_cast<int>(slot - lastSlot - 1);
        else if (slot <= lastSlot && i > 0)
            ++f.doubled;
        // Taking the maximum keeps a time out of order from moving the reference back and counting
        // the same slots as missed again.
        lastSlot = std::max(lastSlot, slot);

        double u = static_cast<double>(lateness);
        if (i > 0) {
            const double p = static_cast<double>(periodNs);
            // With a period of 30, a lateness of 29 followed by 1 becomes 31: a step of 2, not
            // -28.
            while (u - previous > p / 2)
                u -= p;
            while (previous - u > p / 2)
                u += p;
        }
        previous = u;
        index.push_back(static_cast<double>(i));
        unwrapped.push_back(u);
    }
    // This sorts late in place, so the fit below must take unwrapped, which stays in event order.
    const Percentiles p = percentiles(late);
    f.lateP50Ns = p.p50;
    f.lateP99Ns = p.p99;
    f.lateMaxNs = p.max;
    f.driftNsPerEvent = leastSquaresSlope(index, unwrapped);
    return f;
}

void reportGrid(const std::string& prefix, const GridFigures& f)
{
    result(prefix + "events", f.events);
    result(prefix + "late_p50_us", f.lateP50Ns / 1e3);
    result(prefix + "late_p99_us", f.lateP99Ns / 1e3);
    result(prefix + "late_max_us", f.lateMaxNs / 1e3);
    result(prefix + "missed", f.missed);
    result(prefix + "doubled", f.doubled);
    result(prefix + "drift_slope_ns_per_tick", f.driftNsPerEvent);
}

}  // namespace bench
