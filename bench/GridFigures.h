#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// Event times (a timer's wake-ups) read against one fixed grid:
// event n is due at start + n periods, the first at start + 1 period. The same reading serves
// the program and every baseline, so their figures mean the same thing whichever of them keeps
// its own deadlines and however it computes them.
struct GridFigures {
    int events = 0;
    // Each event's lateness behind the latest grid point at or before it (so always under a
    // period: an event a whole period late shows as a missed slot, not as a lateness).
    double lateP50Ns = 0;
    double lateP99Ns = 0;
    double lateMaxNs = 0;
};

GridFigures readAgainstGrid(const std::vector<std::int64_t>& times, std::int64_t startNs, std::int64_t periodNs);

// The figures as key=value lines.
void reportGrid(const GridFigures& figures);

}  // namespace bench
