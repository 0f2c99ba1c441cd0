#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The reel strip: four pictures of 32 rows, and offsets 0 and 128 show the same picture, so the
// strip loops every 128 rows.
inline constexpr int kStripCell = 32;
inline constexpr int kStripLoop = 128;

// The picture (0..3) a reel shows when it rests at offset y.
constexpr int stripCellAt(int y) { return ((y % kStripLoop) + kStripLoop) % kStripLoop / kStripCell; }

// One reel. Positions are strip offsets: the top row of the 32-row window shown in the reel.
struct TReel {
    std::int32_t ReelPos = 128;  // at rest one of 32, 64, 96, 128 (128 is the standing mascot)
    std::int32_t ReelSpeed = 0;  // pixels moved in the current tick
    std::int32_t Spinning = 0;  // 1 until this reel's stop has been accepted
    std::int32_t StopTarget = 0;  // 0, 32, 64 or 96, chosen when the stop is accepted

    bool operator==(const TReel&) const = default;
};

// The whole game: three reels, then the game record. Plain integers in a fixed order, so a state
// can be copied, compared and built by value.
struct TSlotState {
    std::array<TReel, 3> Reels{};
    std::int32_t TickCount = 0;
    std::int32_t ShowStep = 0;
    std::array<std::int32_t, 3> Settled{};
    std::int32_t SpeedDraw = 0;
    std::int32_t FastA = 0;
    std::int32_t FastB = 0;
    std::int32_t SlowA = 0;
    std::int32_t SlowB = 0;
    std::int32_t StopCount = 0;
    std::array<std::int32_t, 3> StopOrder{};
    std::int32_t MissCount = 0;

    // Reels and stops are numbered 1 to 3 from left to right, as the buttons are.
    TReel& reel(int i) { return Reels[static_cast<std::size_t>(i - 1)]; }
    const TReel& reel(int i) const { return Reels[static_cast<std::size_t>(i - 1)]; }
    std::int32_t& settled(int i) { return Settled[static_cast<std::size_t>(i - 1)]; }
    std::int32_t settled(int i) const { return Settled[static_cast<std::size_t>(i - 1)]; }
    std::int32_t& stopOrder(int n) { return StopOrder[static_cast<std::size_t>(n - 1)]; }
    std::int32_t stopOrder(int n) const { return StopOrder[static_cast<std::size_t>(n - 1)]; }

    bool operator==(const TSlotState&) const = default;
};

// The record really is 27 plain 32-bit fields in declaration order, with nothing in between.
static_assert(std::is_standard_layout_v<TSlotState>);
static_assert(sizeof(TReel) == 4 * sizeof(std::int32_t));
static_assert(sizeof(TSlotState) == 27 * sizeof(std::int32_t));
static_assert(offsetof(TSlotState, TickCount) == 12 * sizeof(std::int32_t));
static_assert(offsetof(TSlotState, MissCount) == 26 * sizeof(std::int32_t));
