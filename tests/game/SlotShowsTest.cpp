/*
 * Drives SlotGame against a recorder that stands in for the window, and compares the exact lines
 * of drawing and timer calls it leaves. A finished spin is judged, which can switch on the win
 * show, the near miss show or the drought hint; the two shows then advance one step per call
 * through the shared ShowStep. Some tests play whole games (startGame, three requestStop, ticks
 * until the spin stops), others set the state by hand. take() hands over the lines so far and
 * starts afresh, so it is called before the part being checked.
 */
#include "RecordingOperations.h"
#include "game/SlotGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// A near miss needs the first two reels stopped to agree and the last to differ, so the order of
// stopping decides, not the reel numbers: 64, 64, 0 stopped as 64, 0, 64 gives nothing. The hint
// comes last: no win, no near miss, more than ten losses and FastA 7.
TEST(Hantei, ChoosesBetweenWinNearMissDroughtHintAndNothing)
{
    struct Case {
        const char* name;
        int targets[3];  // StopTarget of reels 1..3
        int order[3];  // StopOrder: the targets in the order the reels were stopped
        int missCount;
        int fastA;
        Trace expected;
        int missAfter;
    } const cases[] = {
        {"three equal, any order", {96, 96, 96}, {96, 96, 96}, 7, 2, {"win on"}, 0},
        {"a win is never a near miss", {0, 0, 0}, {0, 0, 0}, 30, 7, {"win on"}, 0},
        {"reels 1 and 2 first, 3 spoils", {64, 64, 32}, {64, 64, 32}, 3, 2, {"nearmiss on"}, 3},
        {"reels 1 and 3 first agree", {0, 96, 0}, {0, 0, 96}, 3, 2, {"nearmiss on"}, 3},
        {"reels 2 and 3 first, reel 1 last", {32, 64, 64}, {64, 64, 32}, 3, 2, {"nearmiss on"}, 3},
        {"reels 1 and 2 equal, stopped first and last", {64, 64, 0}, {64, 0, 64}, 3, 2, {}, 3},
        {"near miss wins over the hint", {64, 64, 32}, {64, 64, 32}, 40, 7, {"nearmiss on"}, 40},
        {"ten losses: no hint yet", {64, 32, 96}, {64, 32, 96}, 10, 7, {}, 10},
        {"eleven losses and SpeedDraw 5: fired up", {64, 32, 96}, {64, 32, 96}, 11, 7, {"mascot Image2 2"}, 11},
        {"eleven losses, other draw: nothing", {64, 32, 96}, {64, 32, 96}, 11, 6, {}, 11},
    };
    for (const auto& c : cases) {
        Slot t;
        for (int i = 1; i <= 3; ++i) {
            t.s.reel(i).StopTarget = c.targets[i - 1];
            t.s.stopOrder(i) = c.order[i - 1];
        }
        t.s.MissCount = c.missCount;
        t.s.FastA = c.fastA;
        // Starts away from 0, so the check below can tell a reset from a value that was 0 already.
        t.s.ShowStep = 5;
        const Judgement judged = t.game.Hantei();
        const Trace trace = t.ops.take();
        EXPECT_EQ(trace, c.expected) << c.name;
        // What the judgement reports is what it set going on the window.
        const auto did = [&](const char* line) { return std::find(trace.begin(), trace.end(), line) != trace.end(); };
        const Outcome shown = did("win on") ? Outcome::Win : did("nearmiss on") ? Outcome::NearMiss : Outcome::Loss;
        EXPECT_EQ(judged.outcome, shown) << c.name;
        EXPECT_EQ(judged.firedUp, did("mascot Image2 2")) << c.name;
        // The line reports each target divided by 32: 64, 32, 96 gives 2, 1, 3.
        EXPECT_EQ(judged.line, (std::array<int, 3>{c.targets[0] / 32, c.targets[1] / 32, c.targets[2] / 32})) << c.name;
        // Judging a loss leaves the count alone, because startGame has already added the game; a
        // win clears it.
        EXPECT_EQ(t.s.MissCount, c.missAfter) << c.name;
        if (!c.expected.empty() && c.expected.front().ends_with(" on")) {
            EXPECT_EQ(t.s.ShowStep, 0) << c.name << ": a show starts from its first step";
        }
    }
}

TEST(WinShow, DancesByTheDrawOfTheWinningGameWhileTheButtonColoursGoRound)
{
    struct Case {
        int speedDraw;
        std::string sheet;
        int frames[4];
    } const cases[] = {
        {0, "Image3", {0, 1, 0, 2}}, {1, "Image3", {0, 1, 0, 2}}, {2, "Image5", {0, 1, 2, 1}},
        {3, "Image5", {0, 1, 2, 1}}, {4, "Image6", {0, 1, 0, 2}}, {5, "Image6", {0, 1, 0, 2}},
    };
    // One row per step, one column per button. Each colour moves one button on at the next step:
    // red is on 1, 2, 3 and then on none, while the colour that was out of sight comes in at
    // button 1.
    const char* ring[4][3] = {
        {"red", "blue", "yellow"},
        {"fuchsia", "red", "blue"},
        {"yellow", "fuchsia", "red"},
        {"blue", "yellow", "fuchsia"},
    };
    for (const auto& c : cases) {
        Slot t;
        t.ops.draws = {c.speedDraw};
        t.game.startGame();
        for (int i = 1; i <= 3; ++i)
            t.game.requestStop(i);  // all from 128: a line of three on 64
        t.tickUntilSpinStops();
        ASSERT_TRUE(t.ops.isOn(SlotTimer::WinShow));
        t.ops.take();

        for (int step = 0; step < 8; ++step) {  // two full rounds
            t.game.winShowStep();
            // The second round proves the wrap: step 5 must repeat step 1.
            const int k = step % 4;
            const Trace expected{"mascot " + c.sheet + " " + std::to_string(c.frames[k]),
                                 std::string("colour 1 ") + ring[k][0],
                                 std::string("colour 2 ") + ring[k][1],
                                 std::string("colour 3 ") + ring[k][2],
                                 "reel 1 64 rest",
                                 "reel 2 64 rest",
                                 "reel 3 64 rest"};
            EXPECT_EQ(t.ops.take(), expected) << "SpeedDraw " << c.speedDraw << " step " << step;
        }
    }
}

TEST(WinShow, StepOutsideTheRingOnlyRedrawsTheLineAndStartsOver)
{
    Slot t;
    // The ring has steps 0 to 3, so 6 has no frame and no colours to draw.
    t.s.ShowStep = 6;
    t.game.winShowStep();
    EXPECT_EQ(t.ops.take(), (Trace{"reel 1 128 rest", "reel 2 128 rest", "reel 3 128 rest"}));
    EXPECT_EQ(t.s.ShowStep, 0);
}

TEST(WinShow, NextGoSwitchesItOffAndCountsTheNewGame)
{
    Slot t;
    t.ops.draws = {3, 1};
    t.game.startGame();
    for (int i = 1; i <= 3; ++i)
        t.game.requestStop(i);
    t.tickUntilSpinStops();
    // startGame had already counted this game as a loss; the win took the count back to 0.
    EXPECT_EQ(t.s.MissCount, 0);
    t.game.winShowStep();
    // Two steps move ShowStep off 0, so the 0 checked after startGame is a real reset.
    t.game.winShowStep();
    t.game.startGame();
    EXPECT_FALSE(t.ops.isOn(SlotTimer::WinShow));
    EXPECT_TRUE(t.ops.isOn(SlotTimer::Spin));
    EXPECT_EQ(t.s.ShowStep, 0);
    EXPECT_EQ(t.s.MissCount, 1);
    EXPECT_EQ(t.s.reel(2).ReelPos, 64) << "the new game spins on from the winning line";
}

TEST(NearMissShow, SulksForSevenStepsAndEndsOnTheIdleFace)
{
    Slot t;
    t.s.ShowStep = 0;
    // Does by hand what a judged near miss does; the line this records is then thrown away.
    t.ops.setTimer(SlotTimer::NearMiss, true);
    t.ops.take();
    const Trace faces = {"mascot Image4 1", "mascot Image4 0", "mascot Image4 2", "mascot Image4 0",
                         "mascot Image4 1", "mascot Image4 0", "mascot Image4 2", "mascot Image3 0"};
    for (int step = 0; step < 8; ++step) {
        t.game.nearMissStep();
        Trace expected{faces[static_cast<std::size_t>(step)]};
        if (step == 7)
            expected.push_back("nearmiss off");
        EXPECT_EQ(t.ops.take(), expected) << "step " << step;
    }
    EXPECT_FALSE(t.ops.isOn(SlotTimer::NearMiss));
    // ShowStep stays past the end instead of going back to 0, so a late tick cannot start the sulk
    // again.
    EXPECT_EQ(t.s.ShowStep, 8);

    // A late step after the end draws nothing and only switches the show off again.
    t.game.nearMissStep();
    EXPECT_EQ(t.ops.take(), (Trace{"nearmiss off"}));
}

TEST(DroughtHint, FirstAppearsInTheEleventhLosingGameWithSpeedDrawFive)
{
    Slot t;
    for (int game = 1; game <= 12; ++game) {
        t.ops.draws = {5};
        t.game.startGame();
        // Targets 64, 32, 96: neither a win nor a near miss.
        const int at[3] = {128, 70, 10};
        for (int i = 1; i <= 3; ++i) {
            // Set just before the stop, so the target does not depend on where the last game left
            // the reel.
            t.s.reel(i).ReelPos = at[i - 1];
            t.game.requestStop(i);
        }
        t.tickUntilSpinStops();
        const Trace trace = t.ops.take();
        const bool firedUp = std::find(trace.begin(), trace.end(), "mascot Image2 2") != trace.end();
        // The game is counted before it is judged, so game 10 is judged with 10 losses, one too
        // few, and game 11 with 11.
        EXPECT_EQ(firedUp, game >= 11) << "game " << game;
        EXPECT_EQ(t.s.MissCount, game);
        // The hint must be the last thing drawn, since an idle face after it would cover it.
        EXPECT_EQ(trace.back(), game >= 11 ? "mascot Image2 2" : "mascot Image3 0");
    }
}

}  // namespace
