#include "game/SlotGame.h"

#include <array>

namespace {

constexpr int kReels = 3;
constexpr int kSpeedAfterStop = 4;

// The win show colours the three buttons from a ring of four colours that moves one button to
// the right each step; the colour leaving BT3 sits out one step and comes back at BT1.
constexpr std::array<std::array<TColor, kReels>, 4> kWinRing = {{
    {clRed, clBlue, clYellow},
    {clFuchsia, clRed, clBlue},
    {clYellow, clFuchsia, clRed},
    {clBlue, clYellow, clFuchsia},
}};

// The win dances by SlowA of the winning game, each with its frame order over the four steps.
struct Dance {
    MascotSheet sheet;
    std::array<int, 4> frames;
};
constexpr Dance kWaving{MascotSheet::Image3, {0, 1, 0, 2}};
constexpr Dance kDanceA{MascotSheet::Image5, {0, 1, 2, 1}};
constexpr Dance kBeaming{MascotSheet::Image6, {0, 1, 0, 2}};

const Dance& danceFor(int slowA)
{
    switch (slowA) {
    case 3: return kDanceA;
    case 4: return kBeaming;
    default: return kWaving;
    }
}

// The near miss: seven sulking steps, then the idle face.
struct Frame {
    MascotSheet sheet;
    int frame;
};
constexpr std::array<Frame, 8> kSulk = {{
    {MascotSheet::Image4, 1},
    {MascotSheet::Image4, 0},
    {MascotSheet::Image4, 2},
    {MascotSheet::Image4, 0},
    {MascotSheet::Image4, 1},
    {MascotSheet::Image4, 0},
    {MascotSheet::Image4, 2},
    {MascotSheet::Image3, 0},
}};

constexpr int kDroughtGames = 10;  // the fired-up face needs more losses than this in a row

}  // namespace

int SlotGame::stopTargetFor(int reelPos)
{
    // The reel always runs on by one to two symbols from where it was when the button was hit.
    if (reelPos >= 96)
        return 64;
    if (reelPos >= 64)
        return 32;
    if (reelPos >= 32)
        return 0;
    return 96;
}

bool SlotGame::isInStopWindow(int target, int reelPos)
{
    // Reels move downwards through the strip, so "past the target" means below it; for target 0
    // the reel has to wrap round to the top of the strip first.
    switch (target) {
    case 0: return reelPos >= 64;
    case 32: return reelPos <= 31 || reelPos >= 96;
    case 64: return reelPos <= 63;
    case 96: return reelPos >= 32 && reelPos <= 95;
    default: return false;
    }
}

SlotGame::Speeds SlotGame::speedsFor(const TSlotState& s)
{
    // A slow start, a middle stage whose speeds vary with the game's draw, then full speed.
    if (s.TickCount < 5)
        return {{2, 2, 2}};
    if (s.TickCount < 10)
        return {{2, s.SlowA, s.SlowB}};
    if (s.TickCount < 25)
        return {{3, s.FastA, s.FastB}};
    return {{8, 8, 8}};
}

void SlotGame::startGame()
{
    auto& s = m_state;
    if (s.reel(1).Spinning + s.reel(2).Spinning + s.reel(3).Spinning != 0)
        return;

    m_ops.DrawMascot(MascotSheet::Image2, 0);
    for (int i = 1; i <= kReels; ++i)
        m_ops.SetStopColour(i, clFuchsia);

    // Reels keep their positions: a new game spins on from where the last one rested.
    s.TickCount = 0;
    s.Settled = {0, 0, 0};
    s.ShowStep = 0;
    s.StopCount = 0;
    s.StopOrder = {1, 1, 1};  // no symbol has offset 1, so an unset entry never matches
    for (auto& reel : s.Reels)
        reel.Spinning = 1;

    s.SpeedDraw = m_ops.draw0to5();
    s.FastA = s.SpeedDraw + 2;
    s.FastB = 7 - s.SpeedDraw;
    s.SlowA = s.SpeedDraw / 2 + 2;
    s.SlowB = 5 - s.SpeedDraw / 2;

    ++s.MissCount;

    m_ops.setTimer(SlotTimer::WinShow, false);
    m_ops.setTimer(SlotTimer::NearMiss, false);
    m_ops.setTimer(SlotTimer::Spin, true);
}

void SlotGame::requestStop(int i)
{
    if (i < 1 || i > kReels)
        return;
    auto& s = m_state;
    auto& reel = s.reel(i);
    if (reel.Spinning != 1)
        return;

    m_ops.SetStopColour(i, clPurple);
    ++s.StopCount;
    reel.StopTarget = stopTargetFor(reel.ReelPos);
    reel.Spinning = 0;

    switch (s.StopCount) {
    case 1: s.stopOrder(1) = reel.StopTarget; break;
    case 2:
        s.stopOrder(2) = reel.StopTarget;
        if (s.stopOrder(2) == s.stopOrder(1))
            m_ops.DrawMascot(MascotSheet::Image2, 1);  // tense: two reels agree
        break;
    case 3: s.stopOrder(3) = reel.StopTarget; break;
    default: break;
    }
}

std::optional<Judgement> SlotGame::spinTick()
{
    auto& s = m_state;
    ++s.TickCount;

    const Speeds speeds = speedsFor(s);
    for (int i = 1; i <= kReels; ++i) {
        auto& reel = s.reel(i);
        reel.ReelSpeed = reel.Spinning == 0 ? kSpeedAfterStop : speeds.reel[i - 1];
    }

    for (int i = 1; i <= kReels; ++i) {
        if (s.settled(i) == 1)
            continue;
        auto& reel = s.reel(i);
        reel.ReelPos -= reel.ReelSpeed;
        if (reel.Spinning == 0 && isInStopWindow(reel.StopTarget, reel.ReelPos)) {
            reel.ReelPos = reel.StopTarget;
            s.settled(i) = 1;
        }
        m_ops.DrawReel(i, reel.ReelPos, s.settled(i) == 1);
        // Wrap only after drawing: the frame at 0 or just below is shown from the strip's top
        // rows, and a reel snapped onto target 0 rests at 128, the same picture.
        if (reel.ReelPos <= 0)
            reel.ReelPos += kStripLoop;
    }

    if (s.settled(1) == 1 && s.settled(2) == 1 && s.settled(3) == 1) {
        m_ops.setTimer(SlotTimer::Spin, false);
        m_ops.DrawMascot(MascotSheet::Image3, 0);
        return Hantei();
    }
    return std::nullopt;
}

Judgement SlotGame::Hantei()
{
    auto& s = m_state;
    Judgement judgement;
    for (int i = 1; i <= kReels; ++i)
        judgement.line[static_cast<std::size_t>(i - 1)] = stripCellAt(s.reel(i).StopTarget);
    if (s.reel(1).StopTarget == s.reel(2).StopTarget && s.reel(1).StopTarget == s.reel(3).StopTarget) {
        s.ShowStep = 0;
        s.MissCount = 0;
        m_ops.setTimer(SlotTimer::WinShow, true);
        judgement.outcome = Outcome::Win;
        return judgement;
    }
    // Only the order of stopping counts: the first two stops agreed and the last one spoiled it.
    if (s.stopOrder(1) == s.stopOrder(2) && s.stopOrder(3) != s.stopOrder(1)) {
        s.ShowStep = 0;
        m_ops.setTimer(SlotTimer::NearMiss, true);
        judgement.outcome = Outcome::NearMiss;
        return judgement;
    }
    if (s.MissCount > kDroughtGames && s.FastA == 7) {
        m_ops.DrawMascot(MascotSheet::Image2, 2);  // fired up, the hint after a long drought
        judgement.firedUp = true;
    }
    return judgement;
}

void SlotGame::winShowStep()
{
    auto& s = m_state;
    if (s.ShowStep >= 0 && s.ShowStep < static_cast<int>(kWinRing.size())) {
        const auto step = static_cast<std::size_t>(s.ShowStep);
        const Dance& dance = danceFor(s.SlowA);
        m_ops.DrawMascot(dance.sheet, dance.frames[step]);
        for (int i = 1; i <= kReels; ++i)
            m_ops.SetStopColour(i, kWinRing[step][static_cast<std::size_t>(i - 1)]);
    }
    // The winning line is redrawn every step, so it heals within one step of any damage.
    for (int i = 1; i <= kReels; ++i)
        m_ops.DrawReel(i, s.reel(i).ReelPos, true);

    ++s.ShowStep;
    if (s.ShowStep > 3)
        s.ShowStep = 0;
}

void SlotGame::nearMissStep()
{
    auto& s = m_state;
    if (s.ShowStep >= 0 && s.ShowStep < static_cast<int>(kSulk.size())) {
        const Frame& f = kSulk[static_cast<std::size_t>(s.ShowStep)];
        m_ops.DrawMascot(f.sheet, f.frame);
        s.ShowStep = s.ShowStep + 1;
    }
    if (s.ShowStep > 7)
        m_ops.setTimer(SlotTimer::NearMiss, false);
}
