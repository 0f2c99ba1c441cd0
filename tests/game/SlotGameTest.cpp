/*
 * Checks the slot game's rules by driving them tick by tick and comparing the recorded calls and
 * the state with worked-out values. A game runs from startGame, which takes one draw, through
 * spinTick calls that move the reels down a looping strip 128 pixels long, to three requestStop
 * calls that fix a target per reel. Once the reels have settled, the spin timer goes off and the
 * result is judged. Several tests write reel positions or the tick count straight into the state
 * to reach a case quickly, and empty the trace before the step they examine. The last test covers
 * the random source by itself.
 */
#include "game/SlotGame.h"
#include "RecordingOperations.h"
#include "game/ClockSeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Lies far outside the strip, so it cannot be mistaken for a drawn position.
constexpr int kRest = 999;  // the reel has settled and is not drawn in this tick

TEST(SlotState, StartsWithEveryReelOnTheStandingMascotAndEverythingElseZero)
{
    const TSlotState s;
    for (int i = 1; i <= 3; ++i) {
        // The standing mascot is held as 128, not 0, although both are the same place on the
        // looping strip.
        EXPECT_EQ(s.reel(i), (TReel{128, 0, 0, 0}));
        EXPECT_EQ(s.settled(i), 0);
        EXPECT_EQ(s.stopOrder(i), 0);
    }
    EXPECT_EQ(s.TickCount, 0);
    EXPECT_EQ(s.StopCount, 0);
    EXPECT_EQ(s.MissCount, 0);
    EXPECT_EQ(s.SpeedDraw, 0);
}

// SpeedDraw 5; reel 3 stopped after tick 26, reel 1 after 27, reel 2 after 28. The line crosses
// every speed stage, draws reels below 0 before wrapping them, snaps two reels onto the standing
// mascot through the wrap and ends in a near miss.
TEST(ScriptedGame, TraceFromGoToJudgement)
{
    Slot t;
    t.ops.draws = {5};
    t.game.startGame();
    EXPECT_EQ(t.ops.take(),
              (Trace{"mascot Image2 0", "colour 1 fuchsia", "colour 2 fuchsia", "colour 3 fuchsia", "win off",
                     "nearmiss off", "spin on"}));

    // One row per tick, one column per reel, holding the position as drawn. Steps are 2, 2, 2 up
    // to tick 4, then 2, 4, 3, then 3, 7, 2 from tick 10 and 8 from tick 25. Reel 2 is drawn at -5
    // on tick 24 and carries on from 123, so the next row shows 115.
    const int rows[][3] = {
        {126, 126, 126},    {124, 124, 124}, {122, 122, 122}, {120, 120, 120}, {118, 116, 117}, {116, 112, 114},
        {114, 108, 111},    {112, 104, 108}, {110, 100, 105}, {107, 93, 103},  {104, 86, 101},  {101, 79, 99},
        {98, 72, 97},       {95, 65, 95},    {92, 58, 93},    {89, 51, 91},    {86, 44, 89},    {83, 37, 87},
        {80, 30, 85},       {77, 23, 83},    {74, 16, 81},    {71, 9, 79},     {68, 2, 77},     {65, -5, 75},
        {57, 115, 67},      {49, 107, 59},   {41, 99, 55},    {37, 91, 51},    {33, 87, 47},    {29, 83, 43},
        {25, 79, 39},       {21, 75, 35},    {17, 71, 31},    {13, 67, 27},    {9, 63, 23},     {5, 59, 19},
        {1, 55, 15},        {-3, 51, 11},    {0, 47, 7},      {kRest, 43, 3},  {kRest, 39, -1}, {kRest, 35, 0},
        {kRest, 32, kRest},
    };

    Trace expected;
    Trace actual;
    int tick = 0;
    for (const auto& row : rows) {
        ++tick;
        // A reel's last draw is the one it rests on.
        const auto* next = &row + 1 < std::end(rows) ? &row + 1 : nullptr;
        for (int i = 0; i < 3; ++i)
            if (row[i] != kRest)
                expected.push_back("reel " + std::to_string(i + 1) + " " + std::to_string(row[i])
                                   + (!next || (*next)[i] == kRest ? " rest" : ""));
        t.game.spinTick();
        // Presses come after the tick, so their lines follow its draws and the slower step shows
        // from the next row: reel 3 is at 59 when stopped and at 55 one tick later.
        if (tick == 26) {
            t.game.requestStop(3);
            expected.push_back("colour 3 purple");
        } else if (tick == 27) {
            // Reel 1 is pressed at 41, which gives target 0, the same as reel 3 pressed at 59. The
            // first two stops match, hence the extra mascot line.
            t.game.requestStop(1);
            expected.insert(expected.end(), {"colour 1 purple", "mascot Image2 1"});
        } else if (tick == 28) {
            t.game.requestStop(2);
            expected.push_back("colour 2 purple");
        }
    }
    expected.insert(expected.end(), {"spin off", "mascot Image3 0", "nearmiss on"});
    actual = t.ops.take();
    EXPECT_EQ(actual, expected);

    // Reels 1 and 3 were last drawn at 0 but are stored at 128, while reel 2 is stored at its
    // target, 32.
    EXPECT_EQ(t.s.reel(1), (TReel{128, 4, 0, 0}));
    EXPECT_EQ(t.s.reel(2), (TReel{32, 4, 0, 32}));
    EXPECT_EQ(t.s.reel(3), (TReel{128, 4, 0, 0}));
    EXPECT_EQ(t.s.TickCount, 43);
    // Holds targets in the order of the presses (reels 3, 1, 2), not by reel number.
    EXPECT_EQ(t.s.StopOrder, (std::array<std::int32_t, 3>{0, 0, 32}));
    // Starting the game already raised the count to 1; the near miss adds nothing to it.
    EXPECT_EQ(t.s.MissCount, 1);
}

TEST(StopTarget, RunsOnByOneToTwoSymbols)
{
    struct Case {
        int reelPos;
        int target;
    } const cases[] = {
        {128, 64}, {96, 64}, {97, 64}, {95, 32}, {64, 32}, {63, 0}, {32, 0}, {31, 96}, {1, 96},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SlotGame::stopTargetFor(c.reelPos), c.target) << "at " << c.reelPos;
        // Measured along the looping strip the target lies 32 to 64 pixels on.
        const int distance = ((c.reelPos - c.target) % 128 + 128) % 128;
        // A distance of 0 counts as a full turn of 128, so a target equal to the position fails
        // the upper bound.
        EXPECT_GE(distance == 0 ? 128 : distance, 32) << "at " << c.reelPos;
        EXPECT_LE(distance == 0 ? 128 : distance, 64) << "at " << c.reelPos;
    }
}

TEST(StopWindow, OpensOnlyOnceTheReelHasMovedStrictlyPastItsTarget)
{
    // The far edge matters as much as the near one. A reel stopped at 63 heads for 0 and must not
    // stop at once, so 63 is outside the window and 64, already belonging to target 32, is inside.
    // For target 96 the same edge falls between 31 and 32.
    struct Case {
        int target;
        int reelPos;
        bool stops;
    } const cases[] = {
        {0, 0, false},   {0, 1, false},   {0, 63, false},  {0, 64, true},  {0, 124, true},  {0, 128, true},
        {32, 32, false}, {32, 31, true},  {32, 95, false}, {32, 96, true}, {64, 64, false}, {64, 63, true},
        {64, -3, true},  {96, 96, false}, {96, 95, true},  {96, 32, true}, {96, 31, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlotGame::isInStopWindow(c.target, c.reelPos), c.stops)
            << "target " << c.target << " at " << c.reelPos;
}

TEST(SpeedStages, FollowTheDrawOfTheGame)
{
    struct Case {
        int speedDraw;
        int tick;
        int r1, r2, r3;
    } const cases[] = {
        {0, 1, 2, 2, 2},  {0, 4, 2, 2, 2},  {0, 5, 2, 2, 5},   {0, 9, 2, 2, 5},  {0, 10, 3, 2, 7},
        {0, 24, 3, 2, 7}, {0, 25, 8, 8, 8}, {0, 500, 8, 8, 8}, {5, 4, 2, 2, 2},  {5, 5, 2, 4, 3},
        {5, 9, 2, 4, 3},  {5, 10, 3, 7, 2}, {5, 24, 3, 7, 2},  {5, 25, 8, 8, 8},
    };
    for (const auto& c : cases) {
        Slot t;
        t.ops.draws = {c.speedDraw};
        t.game.startGame();
        // One less than the tick wanted, because spinTick raises the count before it picks the
        // speeds.
        t.s.TickCount = c.tick - 1;
        t.game.spinTick();
        const std::array<int, 3> got{t.s.reel(1).ReelSpeed, t.s.reel(2).ReelSpeed, t.s.reel(3).ReelSpeed};
        EXPECT_EQ(got, (std::array<int, 3>{c.r1, c.r2, c.r3})) << "SpeedDraw " << c.speedDraw << " tick " << c.tick;
    }
}

TEST(SpinTick, StoppedReelMovesAtFourAndSnapsOnlyAfterPassingItsTarget)
{
    Slot t;
    t.ops.draws = {0};
    t.game.startGame();
    t.s.TickCount = 30;  // full speed for the others
    // Must be set before the press, since the target is worked out from the position at that
    // moment: 100 gives 64.
    t.s.reel(1).ReelPos = 100;
    t.game.requestStop(1);
    ASSERT_EQ(t.s.reel(1).StopTarget, 64);

    // Eight steps of 4 bring the reel from 100 to 68, one step short of its target.
    for (int k = 0; k < 8; ++k)
        t.game.spinTick();
    ASSERT_EQ(t.s.reel(1).ReelPos, 68);
    t.ops.take();

    t.game.spinTick();
    EXPECT_EQ(t.s.reel(1).ReelPos, 64);
    EXPECT_EQ(t.s.settled(1), 0) << "landing exactly on the target does not stop the reel";
    // This step reaches 60, strictly past 64, so the reel is put back to 64 and settles.
    t.game.spinTick();
    EXPECT_EQ(t.s.reel(1).ReelPos, 64);
    EXPECT_EQ(t.s.settled(1), 1);
    const Trace trace = t.ops.take();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "reel 1 64"), 1) << "drawn at 64 passing the target";
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "reel 1 64 rest"), 1) << "then snapped back to 64, at rest";
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const std::string& l) { return l.starts_with("reel 1 "); }),
              2);

    t.game.spinTick();
    EXPECT_EQ(t.s.reel(1).ReelPos, 64) << "a settled reel is no longer moved";
}

TEST(SpinTick, TargetZeroWrapsThroughZeroThenRestsAt128)
{
    Slot t;
    t.ops.draws = {0};
    t.game.startGame();
    t.s.reel(1).ReelPos = 34;
    t.game.requestStop(1);
    ASSERT_EQ(t.s.reel(1).StopTarget, 0);
    // Skips most of the slide. The target was fixed at the press from 34 and does not follow this
    // change.
    t.s.reel(1).ReelPos = 2;
    t.ops.take();

    t.game.spinTick();
    EXPECT_EQ(t.ops.trace.front(), "reel 1 -2") << "drawn before the wrap";
    EXPECT_EQ(t.s.reel(1).ReelPos, 126);
    t.ops.take();

    // From 126 the reel moves to 122, which is past target 0 on the looping strip, so it snaps:
    // drawn at 0, stored as 128.
    t.game.spinTick();
    EXPECT_EQ(t.ops.trace.front(), "reel 1 0 rest") << "drawn snapped onto the standing mascot";
    EXPECT_EQ(t.s.reel(1).ReelPos, 128);
    EXPECT_EQ(t.s.reel(1).StopTarget, 0);
    EXPECT_EQ(t.s.settled(1), 1);
}

TEST(Refusals, GoWhileAReelAcceptsAStopAndStopsThatDoNotApply)
{
    Slot t;
    // A copy, not a reference, so later changes to the game's state cannot alter what it is
    // compared with.
    const TSlotState fresh = t.s;

    // Stops with no game running change nothing.
    for (int i = 0; i <= 4; ++i)
        t.game.requestStop(i);
    EXPECT_TRUE(t.ops.trace.empty());
    EXPECT_EQ(t.s, fresh);

    // With a single scripted draw, a second startGame that got as far as drawing would throw
    // instead of being ignored.
    t.ops.draws = {2};
    t.game.startGame();
    t.game.requestStop(2);
    t.ops.take();
    const TSlotState afterFirstStop = t.s;

    t.game.startGame();  // reels 1 and 3 still accept a stop
    t.game.requestStop(2);  // pressed twice
    EXPECT_TRUE(t.ops.trace.empty());
    EXPECT_EQ(t.s, afterFirstStop);
}

TEST(StopBeforeFirstTick, UsesTheRestingPosition)
{
    struct Case {
        int rest;
        int target;
    } const cases[] = {{128, 64}, {96, 64}, {64, 32}, {32, 0}};
    for (const auto& c : cases) {
        Slot t;
        // Set before startGame, so the case also shows that starting a game leaves the reel where
        // it rests.
        t.s.reel(1).ReelPos = c.rest;
        t.ops.draws = {1};
        t.game.startGame();
        t.game.requestStop(1);
        EXPECT_EQ(t.s.reel(1).StopTarget, c.target) << "resting at " << c.rest;
    }
}

TEST(TenseFace, OnlyAtTheSecondStopAndOnlyWhenItMatchesTheFirst)
{
    struct Case {
        int pos[3];  // reel positions at the presses, stopped in order 1, 2, 3
        bool tense;
    } const cases[] = {
        {{128, 100, 50}, true},  // 64, 64
        {{128, 70, 70}, false},  // 64, 32, 32: the third stop never changes the face
        {{10, 20, 128}, true},  // 96, 96
    };
    for (const auto& c : cases) {
        Slot t;
        t.ops.draws = {0};
        t.game.startGame();
        t.ops.take();
        for (int i = 1; i <= 3; ++i) {
            // Placed just before the press, with no ticks in between, so the listed positions
            // alone decide the targets. In the last case 10 and 20 both give 96.
            t.s.reel(i).ReelPos = c.pos[i - 1];
            t.game.requestStop(i);
        }
        const Trace trace = t.ops.take();
        const auto tense = std::count(trace.begin(), trace.end(), "mascot Image2 1");
        EXPECT_EQ(tense, c.tense ? 1 : 0);
        if (c.tense) {
            // Index 2 because the two presses write their colour lines first, at 0 and 1, and the
            // face follows the second.
            EXPECT_EQ(trace.at(2), "mascot Image2 1") << "shown at the second stop";
        }
    }
}

TEST(EarlyGo, RestartsWhileTheLastReelSlidesAndTheOldGameIsNeverJudged)
{
    Slot t;
    // Two draws, one for each accepted start.
    t.ops.draws = {0, 3};
    t.game.startGame();
    for (int i = 1; i <= 3; ++i)
        t.game.requestStop(i);  // all at 128, target 64
    for (int k = 0; k < 5; ++k)
        t.game.spinTick();
    // Stopped reels move 4 per tick even in the slow first stage: 128 less five times 4 is 108,
    // still short of 64.
    ASSERT_EQ(t.s.reel(1).ReelPos, 108);
    ASSERT_EQ(t.s.MissCount, 1);

    t.game.startGame();  // every stop accepted: "Go" is accepted again mid-slide
    EXPECT_EQ(t.s.MissCount, 2);
    EXPECT_EQ(t.s.reel(1).ReelPos, 108) << "the reels carry on from where they are";
    EXPECT_EQ(t.s.Settled, (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(t.s.SpeedDraw, 3);
    t.ops.take();

    // The new game spins normally and is judged once, when its own stops have all settled.
    for (int k = 0; k < 30; ++k)
        t.game.spinTick();
    EXPECT_TRUE(t.ops.isOn(SlotTimer::Spin));
    const Trace spinning = t.ops.take();
    EXPECT_EQ(std::count(spinning.begin(), spinning.end(), "spin off"), 0);

    t.game.requestStop(1);
    t.game.requestStop(2);
    t.game.requestStop(3);
    // A stop lies at most 64 pixels ahead, so at 4 per tick plus one to pass it the reels settle
    // within 17 ticks, well under the limit.
    t.tickUntilSpinStops();
    const Trace end = t.ops.take();
    EXPECT_EQ(std::count(end.begin(), end.end(), "spin off"), 1);
    for (int i = 1; i <= 3; ++i) {
        const int pos = t.s.reel(i).ReelPos;
        // 0 is not accepted, because a reel with target 0 comes to rest at 128.
        EXPECT_TRUE(pos == 32 || pos == 64 || pos == 96 || pos == 128) << "reel " << i << " at " << pos;
    }
}

TEST(ClockSeededRandom, DrawsEveryValueFromZeroToFiveAndNothingElse)
{
    ClockSeededRandom random;
    random.seedFromClock();
    int seen[6] = {};
    for (int k = 0; k < 6000; ++k) {
        const int d = random.draw0to5();
        // These two must abort rather than merely record a failure, since the value is used as an
        // index into seen just below.
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 5);
        ++seen[d];
    }
    for (int v = 0; v < 6; ++v)
        EXPECT_GT(seen[v], 700) << "value " << v << " is drawn far less than a sixth of the time";
}

}  // namespace
