#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Event times (a timer's wake-ups, or the frames a window paints) read against one fixed grid:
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
    // Grid slots, from the first to the last one an event fell in, that no event fell in: a
    // frame the player never saw.
    int missed = 0;
    // Events that fell in a slot an earlier event already had: a catch-up step the player sees
    // as a jerk of the reels.
    int doubled = 0;
    // The least-squares slope of the lateness over the events, in ns per event. The lateness is
    // unwrapped first (a step of more than half a period is taken to be the phase passing a grid
    // point), so a timer whose phase creeps keeps a steady slope instead of a sawtooth.
    double driftNsPerEvent = 0;
};

GridFigures readAgainstGrid(const std::vector<std::int64_t>& times, std::int64_t startNs, std::int64_t periodNs);

// The figures as key=value lines, each key with the prefix.
void reportGrid(const std::string& prefix, const GridFigures& figures);

// The least-squares slope of ys over xs; 0 with fewer than two points.
double leastSquaresSlope(const std::vector<double>& xs, const std::vector<double>& ys);

}  // namespace bench
