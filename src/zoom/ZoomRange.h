#pragma once

// The whole-number zooms the windows are drawn at: 1, as designed, to 4. The command line, the
// zoom keys and the remembered setting all keep to these.
inline constexpr int kFewestZoom = 1;
inline constexpr int kMostZoom = 4;

constexpr bool isZoomInRange(int factor) { return factor >= kFewestZoom && factor <= kMostZoom; }
