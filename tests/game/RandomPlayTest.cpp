// Long random sessions of play against a referee that knows the rules of the machine but none of
// its code: every button, every tick and every show step the window could deliver, in random
// order, with scripted draws. After each step the referee checks what a player would see: the
// pictures in the reels, the mascot, the colours of the buttons, which timers run, and the game
// record's counters.
//
// A failure names the broken rule, the seed and the step. Replay one seed with
//   POTESLOT_SEED=<seed> ./game_tests --gtest_filter='RandomPlay.*'
// and add POTESLOT_REFEREE_IGNORE=<rule>,... to see which other rules catch the same fault.

#include "game/SlotGame.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Six million steps in a plain build, over many seeds with different playing habits.
constexpr int kSeeds = 240;
constexpr int kStepsPerSeed = 25000 / kSlowdown;

// ---- What the window is asked to do, written down per step -----------------------------------

enum class Op { Reel, Mascot, Colour, Timer, Draw };

struct Call {
    Op op;
    int a;
    int b;
    int c = 0;  // DrawReel: whether the reel rests on what is drawn
    bool operator==(const Call&) const = default;
};

std::string describe(const Call& c)
{
    std::ostringstream out;
    switch (c.op) {
    case Op::Reel: out << "DrawReel(" << c.a << ", " << c.b << (c.c ? ", resting)" : ", passing)"); break;
    case Op::Mascot: out << "DrawMascot(Image" << c.a + 2 << ", " << c.b << ")"; break;
    case Op::Colour: out << "SetStopColour(" << c.a << ", 0x" << std::hex << c.b << ")"; break;
    case Op::Timer:
        out << (c.a == 0 ? "spin" : c.a == 1 ? "win-show" : "near-miss") << " timer " << (c.b ? "on" : "off");
        break;
    case Op::Draw: out << "draw -> " << c.a; break;
    }
    return out.str();
}

std::string describe(const std::optional<Judgement>& j)
{
    if (!j)
        return "no judgement";
    static const char* const outcomes[] = {"loss", "win", "near miss"};
    std::ostringstream out;
    out << outcomes[static_cast<int>(j->outcome)] << (j->firedUp ? " fired up" : "") << " on " << j->line[0] << ","
        << j->line[1] << "," << j->line[2];
    return out.str();
}

std::string describe(const std::vector<Call>& calls)
{
    std::string text;
    for (const Call& c : calls)
        text += (text.empty() ? "" : "; ") + describe(c);
    return text.empty() ? "(nothing)" : text;
}

class Window : public SlotOperations {
public:
    std::vector<Call> calls;
    std::array<bool, 3> timerOn{};
    int nextDraw = 0;

    void DrawReel(int reel, int y, bool resting) override { calls.push_back({Op::Reel, reel, y, resting ? 1 : 0}); }
    void DrawMascot(MascotSheet sheet, int frame) override
    {
        calls.push_back({Op::Mascot, static_cast<int>(sheet), frame});
    }
    void SetStopColour(int reel, TColor colour) override { calls.push_back({Op::Colour, reel, colour}); }
    void setTimer(SlotTimer timer, bool on) override
    {
        timerOn[static_cast<std::size_t>(timer)] = on;
        calls.push_back({Op::Timer, static_cast<int>(timer), on ? 1 : 0});
    }
    int draw0to5() override
    {
        calls.push_back({Op::Draw, nextDraw, 0});
        return nextDraw;
    }

    bool isOn(SlotTimer timer) const { return timerOn[static_cast<std::size_t>(timer)]; }
};

// ---- The rules, as the referee knows them -----------------------------------------------------

constexpr int kStandingMascot = 0;  // a reel resting on it shows offset 128, the strip's copy

Call reel(int i, int y, bool resting) { return {Op::Reel, i, y, resting ? 1 : 0}; }
Call face(MascotSheet sheet, int frame) { return {Op::Mascot, static_cast<int>(sheet), frame}; }
Call colour(int i, TColor c) { return {Op::Colour, i, c}; }
Call timer(SlotTimer t, bool on) { return {Op::Timer, static_cast<int>(t), on ? 1 : 0}; }

// Where a stop lands, by the reel's position when its button is hit: the symbol one to two
// symbols further down the strip.
struct StopRow {
    int fromPos;
    int target;
};
constexpr std::array<StopRow, 4> kStopTable = {{{96, 64}, {64, 32}, {32, 0}, {-1000, 96}}};

int targetAt(int pos)
{
    for (const StopRow& row : kStopTable)
        if (pos >= row.fromPos)
            return row.target;
    return -1;
}

// How far the reel still runs after the press, along the looping strip.
int runOn(int pos, int target) { return ((pos - target) % 128 + 128) % 128; }

// Ticks from the press until the reel rests: it slides 4 pixels a tick and rests on the first
// tick that has carried it strictly past its target. The standing mascot is seen passed only
// once the reel has wrapped to the top of the strip, so a reel that overshoots 0 between two
// positions rests one tick later.
int ticksToRest(int pos, int target)
{
    const int distance = runOn(pos, target);
    if (target == kStandingMascot && pos % 4 != 0)
        return distance / 4 + 2;
    return distance / 4 + 1;
}

// The speed of an unstopped reel in a tick of a game with a given draw.
int speedOf(int reelNo, int tick, int draw)
{
    const int fastA = draw + 2, fastB = 7 - draw;
    const int slowA = draw / 2 + 2, slowB = 5 - draw / 2;
    const std::array<std::array<int, 3>, 4> stages = {{{2, 2, 2}, {2, slowA, slowB}, {3, fastA, fastB}, {8, 8, 8}}};
    const int stage = tick < 5 ? 0 : tick < 10 ? 1 : tick < 25 ? 2 : 3;
    return stages[static_cast<std::size_t>(stage)][static_cast<std::size_t>(reelNo - 1)];
}

// The win show: the dance by the winning game's draw, the colour ring over the buttons.
struct WinDance {
    MascotSheet sheet;
    std::array<int, 4> frames;
};
WinDance danceOf(int draw)
{
    if (draw <= 1)
        return {MascotSheet::Image3, {0, 1, 0, 2}};
    if (draw <= 3)
        return {MascotSheet::Image5, {0, 1, 2, 1}};
    return {MascotSheet::Image6, {0, 1, 0, 2}};
}
constexpr std::array<TColor, 4> kRing = {clRed, clBlue, clYellow, clFuchsia};
TColor ringColour(int step, int button) { return kRing[static_cast<std::size_t>((button - 1 - step + 8) % 4)]; }

// The near miss: the sulk sheet's frames for seven steps, then the idle face.
constexpr std::array<int, 7> kSulkFrames = {1, 0, 2, 0, 1, 0, 2};

bool isRestingPicture(int pos) { return pos == 32 || pos == 64 || pos == 96 || pos == 128; }

// A broken rule: which property, and what was seen.
struct Violation {
    std::string property;
    std::string detail;
};

// POTESLOT_REFEREE_IGNORE=rule,rule,... lets a run go on past those rules, to see whether the
// others catch a fault on their own.
bool isIgnored(const std::string& property)
{
    static const std::string ignored = [] {
        const char* list = std::getenv("POTESLOT_REFEREE_IGNORE");
        return "," + std::string(list != nullptr ? list : "") + ",";
    }();
    return ignored.find("," + property + ",") != std::string::npos;
}

void violated(const std::string& property, const std::string& detail)
{
    if (!isIgnored(property))
        throw Violation{property, detail};
}

void expectCalls(const std::string& property, const std::vector<Call>& seen, const std::vector<Call>& wanted)
{
    if (seen != wanted)
        violated(property, "window was asked for: " + describe(seen) + "\n   the rules want: " + describe(wanted));
}

struct Tally {
    long long steps = 0, games = 0, judged = 0, wins = 0, nearMisses = 0, hints = 0, dropped = 0, refused = 0;
    long long tense = 0, winSteps = 0, nearSteps = 0, endedNearMisses = 0;

    void add(const Tally& t)
    {
        steps += t.steps, games += t.games, judged += t.judged, wins += t.wins, nearMisses += t.nearMisses;
        hints += t.hints, dropped += t.dropped, refused += t.refused, tense += t.tense;
        winSteps += t.winSteps, nearSteps += t.nearSteps, endedNearMisses += t.endedNearMisses;
    }
};

// Plays the machine and judges it. It keeps its own account of the game from the rules and from
// what it saw at each press, never from the game's helpers.
class Referee {
public:
    Tally tally;

    void pressGo(int draw)
    {
        const bool accepted = !m_inGame || m_stopsAccepted == 3;
        const TSlotState before = game.state();
        window.calls.clear();
        window.nextDraw = draw;
        game.startGame();
        if (!accepted) {
            expectUnchanged("go-refused-while-a-stop-is-open", before);
            return;
        }
        expectCalls("go", window.calls,
                    {face(MascotSheet::Image2, 0),
                     colour(1, clFuchsia),
                     colour(2, clFuchsia),
                     colour(3, clFuchsia),
                     {Op::Draw, draw, 0},
                     timer(SlotTimer::WinShow, false),
                     timer(SlotTimer::NearMiss, false),
                     timer(SlotTimer::Spin, true)});
        if (m_inGame && !m_judged) {
            if (allSettled())
                violated("judged-exactly-once", "a finished game was never judged");
            ++tally.dropped;  // all three stops in, a reel still sliding: that game is never judged
        }
        ++tally.games;
        m_inGame = true;
        m_judged = false;
        m_draw = draw;
        m_tick = 0;
        m_stopsAccepted = 0;
        m_order = {};
        m_reels = {};
        m_winOn = m_nearOn = false;
        m_nearEnded = false;
        ++m_missCount;
        m_face = face(MascotSheet::Image2, 0);
    }

    void pressStop(int i)
    {
        Reel& r = m_reels[static_cast<std::size_t>(i - 1)];
        const bool accepted = m_inGame && !r.pressed;
        const TSlotState before = game.state();
        const int pos = before.reel(i).ReelPos;
        window.calls.clear();
        game.requestStop(i);
        if (!accepted) {
            expectUnchanged("stop-refused-once-pressed-or-idle", before);
            return;
        }
        if (pos < 1 || pos > 128)
            violated("reel-in-strip", "reel " + std::to_string(i) + " at " + std::to_string(pos) + " when pressed");
        r.pressed = true;
        r.posAtPress = pos;
        r.target = targetAt(pos);
        const int distance = runOn(pos, r.target);
        if (distance < 32 || distance > 64)
            violated("referee", "own stop table runs on " + std::to_string(distance));
        m_order[static_cast<std::size_t>(m_stopsAccepted)] = r.target;
        ++m_stopsAccepted;
        std::vector<Call> wanted = {colour(i, clPurple)};
        if (m_stopsAccepted == 2 && m_order[0] == m_order[1]) {
            wanted.push_back(face(MascotSheet::Image2, 1));  // tense: the first two stops agree
            m_face = wanted.back();
            ++tally.tense;
        }
        expectCalls("stop", window.calls, wanted);
    }

    void tick()
    {
        if (!window.isOn(SlotTimer::Spin))
            violated("driver", "a spin tick while the spin timer is off");
        const TSlotState before = game.state();
        window.calls.clear();
        m_expected.reset();
        const std::optional<Judgement> judged = game.spinTick();
        ++m_tick;

        std::vector<Call> wanted;
        std::array<int, 3> newPos{};
        for (int i = 1; i <= 3; ++i) {
            Reel& r = m_reels[static_cast<std::size_t>(i - 1)];
            const int from = before.reel(i).ReelPos;
            newPos[static_cast<std::size_t>(i - 1)] = from;
            if (r.settled)
                continue;  // a reel at rest is neither moved nor drawn
            int y = from - (r.pressed ? 4 : speedOf(i, m_tick, m_draw));
            if (r.pressed && ++r.ticksSincePress == ticksToRest(r.posAtPress, r.target)) {
                y = r.target;  // drawn snapped onto its target
                r.settled = true;
            }
            wanted.push_back(reel(i, y, r.settled));
            newPos[static_cast<std::size_t>(i - 1)] = y <= 0 ? y + 128 : y;
        }
        // The reels are drawn first; whatever follows belongs to the judgement.
        std::size_t drawn = 0;
        while (drawn < window.calls.size() && window.calls[drawn].op == Op::Reel)
            ++drawn;
        const std::vector<Call> seenReels(window.calls.begin(), window.calls.begin() + static_cast<long>(drawn));
        const std::vector<Call> seenAfter(window.calls.begin() + static_cast<long>(drawn), window.calls.end());
        expectCalls("reels-move-and-rest-on-target", seenReels, wanted);
        std::vector<Call> judgement;
        if (allSettled())
            appendJudgement(judgement);
        expectJudgement(seenAfter, judgement);
        if (judged != m_expected)
            violated("judgement-reported",
                     "the tick reported " + describe(judged) + ", wanted " + describe(m_expected));
        for (int i = 1; i <= 3; ++i)
            if (game.state().reel(i).ReelPos != newPos[static_cast<std::size_t>(i - 1)])
                violated("reels-move-and-rest-on-target",
                         "reel " + std::to_string(i) + " holds " + std::to_string(game.state().reel(i).ReelPos)
                             + " after the tick, wanted " + std::to_string(newPos[static_cast<std::size_t>(i - 1)]));
    }

    void winStep()
    {
        if (!window.isOn(SlotTimer::WinShow))
            violated("driver", "a win-show step while its timer is off");
        window.calls.clear();
        game.winShowStep();
        const WinDance dance = danceOf(m_draw);
        std::vector<Call> wanted = {face(dance.sheet, dance.frames[static_cast<std::size_t>(m_winStep)])};
        for (int b = 1; b <= 3; ++b)
            wanted.push_back(colour(b, ringColour(m_winStep, b)));
        for (int i = 1; i <= 3; ++i)
            wanted.push_back(reel(i, restPos(i), true));  // the winning line is drawn again every step
        expectCalls("win-show", window.calls, wanted);
        m_face = wanted.front();
        m_winStep = (m_winStep + 1) % 4;
        ++tally.winSteps;
    }

    void nearStep()
    {
        const bool running = window.isOn(SlotTimer::NearMiss);
        if (!running && !m_nearEnded)
            violated("driver", "a near-miss step with no show to step");
        const TSlotState before = game.state();
        window.calls.clear();
        game.nearMissStep();
        if (!running) {
            // A late step after the show has ended draws nothing and starts nothing.
            expectCalls("near-miss-ends-on-idle-face", window.calls, {timer(SlotTimer::NearMiss, false)});
            if (!(game.state() == before))
                violated("near-miss-ends-on-idle-face", "a step after the show's end changed the game record");
            ++tally.refused;
            return;
        }
        std::vector<Call> wanted;
        if (m_nearStep < 7)
            wanted.push_back(face(MascotSheet::Image4, kSulkFrames[static_cast<std::size_t>(m_nearStep)]));
        else
            wanted.push_back(face(MascotSheet::Image3, 0));
        m_face = wanted.back();
        ++m_nearStep;
        if (m_nearStep > 7) {
            wanted.push_back(timer(SlotTimer::NearMiss, false));
            m_nearOn = false;
            m_nearEnded = true;
            ++tally.endedNearMisses;
        }
        expectCalls(m_nearEnded ? "near-miss-ends-on-idle-face" : "near-miss-show", window.calls, wanted);
        ++tally.nearSteps;
    }

    // What holds between any two events.
    void checkBetweenSteps() const
    {
        const TSlotState& s = game.state();
        for (int i = 1; i <= 3; ++i) {
            const Reel& r = m_reels[static_cast<std::size_t>(i - 1)];
            const int pos = s.reel(i).ReelPos;
            const bool atRest = !m_inGame || r.settled;
            if (atRest && !isRestingPicture(pos))
                violated("reel-at-rest-shows-a-symbol",
                         "reel " + std::to_string(i) + " rests at " + std::to_string(pos));
            if (atRest && m_inGame && pos != restPos(i))
                violated("reels-move-and-rest-on-target",
                         "reel " + std::to_string(i) + " pressed at " + std::to_string(r.posAtPress) + " rests at "
                             + std::to_string(pos) + ", wanted " + std::to_string(restPos(i)));
            if (pos < 1 || pos > 128)
                violated("reel-in-strip", "reel " + std::to_string(i) + " at " + std::to_string(pos));
        }
        const bool moving = m_inGame && !allSettled();
        if (window.isOn(SlotTimer::Spin) != moving)
            violated("spin-timer-on-exactly-while-a-reel-moves",
                     std::string("spin timer ") + (window.isOn(SlotTimer::Spin) ? "on" : "off") + " while "
                         + (moving ? "a reel moves" : "every reel rests"));
        if (s.MissCount != m_missCount)
            violated("miss-count",
                     "MissCount " + std::to_string(s.MissCount) + ", games since the last win "
                         + std::to_string(m_missCount));
        if (window.isOn(SlotTimer::WinShow) != m_winOn || window.isOn(SlotTimer::NearMiss) != m_nearOn)
            violated("show-timers",
                     "win show " + std::to_string(window.isOn(SlotTimer::WinShow)) + " near miss "
                         + std::to_string(window.isOn(SlotTimer::NearMiss)) + ", wanted " + std::to_string(m_winOn)
                         + " " + std::to_string(m_nearOn));
        if (window.isOn(SlotTimer::WinShow) && (s.ShowStep < 0 || s.ShowStep > 3))
            violated("win-show", "ShowStep " + std::to_string(s.ShowStep) + " while the win show runs");
        if (window.isOn(SlotTimer::NearMiss) && (s.ShowStep < 0 || s.ShowStep > 7))
            violated("near-miss-show", "ShowStep " + std::to_string(s.ShowStep) + " while the near-miss show runs");
        if (m_winOn && s.ShowStep != m_winStep)
            violated("win-show",
                     "ShowStep " + std::to_string(s.ShowStep) + " during the win show, wanted "
                         + std::to_string(m_winStep));
        if (m_nearOn && s.ShowStep != m_nearStep)
            violated("near-miss-show",
                     "ShowStep " + std::to_string(s.ShowStep) + " during the near miss, wanted "
                         + std::to_string(m_nearStep));
        if (m_nearEnded && !(m_face == face(MascotSheet::Image3, 0)))
            violated("near-miss-ends-on-idle-face", "the show ended on " + describe(m_face));
    }

    // What the driver may do next, the way the window would deliver it.
    bool spinOn() const { return window.isOn(SlotTimer::Spin); }
    bool winOn() const { return window.isOn(SlotTimer::WinShow); }
    bool nearOn() const { return window.isOn(SlotTimer::NearMiss); }
    bool nearEnded() const { return m_nearEnded && !nearOn(); }
    bool goAccepted() const { return !m_inGame || m_stopsAccepted == 3; }
    bool stopOpen(int i) const { return m_inGame && !m_reels[static_cast<std::size_t>(i - 1)].pressed; }

private:
    struct Reel {
        bool pressed = false;
        bool settled = false;
        int posAtPress = 0;
        int target = 0;
        int ticksSincePress = 0;
    };

    bool allSettled() const { return m_reels[0].settled && m_reels[1].settled && m_reels[2].settled; }
    int restPos(int i) const
    {
        const int t = m_reels[static_cast<std::size_t>(i - 1)].target;
        return t == kStandingMascot ? 128 : t;
    }

    // The game is over: the spin timer goes off, the mascot turns idle, and the line is judged.
    void appendJudgement(std::vector<Call>& wanted)
    {
        if (m_judged)
            violated("judged-exactly-once", "the referee judged a game twice");
        m_judged = true;
        ++tally.judged;
        wanted.push_back(timer(SlotTimer::Spin, false));
        wanted.push_back(face(MascotSheet::Image3, 0));
        m_face = wanted.back();
        const int a = m_reels[0].target, b = m_reels[1].target, c = m_reels[2].target;
        m_expected = Judgement{Outcome::Loss, false, {a / 32, b / 32, c / 32}};
        if (a == b && b == c) {
            m_expected->outcome = Outcome::Win;
            wanted.push_back(timer(SlotTimer::WinShow, true));
            m_winOn = true;
            m_winStep = 0;
            m_missCount = 0;
            ++tally.wins;
        } else if (m_order[0] == m_order[1] && m_order[2] != m_order[0]) {
            wanted.push_back(timer(SlotTimer::NearMiss, true));
            m_expected->outcome = Outcome::NearMiss;
            m_nearOn = true;
            m_nearStep = 0;
            ++tally.nearMisses;
        } else if (m_missCount > 10 && m_draw == 5) {
            wanted.push_back(face(MascotSheet::Image2, 2));  // fired up after a long drought
            m_expected->firedUp = true;
            m_face = wanted.back();
            ++tally.hints;
        }
    }

    // A game is judged on the tick that settles its last reel, and on no other tick. What the
    // judgement then decides is told apart by the show it starts.
    void expectJudgement(const std::vector<Call>& seen, const std::vector<Call>& wanted)
    {
        if (seen == wanted)
            return;
        const auto ends = [](const std::vector<Call>& calls) {
            return calls.size() >= 2 && calls[0] == timer(SlotTimer::Spin, false)
                && calls[1] == face(MascotSheet::Image3, 0);
        };
        const auto has = [](const std::vector<Call>& calls, const Call& c) {
            for (const Call& x : calls)
                if (x == c)
                    return true;
            return false;
        };
        std::string property = "drought-hint";
        if (ends(seen) != ends(wanted) || (ends(seen) && seen.size() > 3))
            property = "judged-exactly-once";
        else if (has(seen, timer(SlotTimer::WinShow, true)) || has(wanted, timer(SlotTimer::WinShow, true)))
            property = "win-exactly-when-targets-agree";
        else if (has(seen, timer(SlotTimer::NearMiss, true)) || has(wanted, timer(SlotTimer::NearMiss, true)))
            property = "near-miss-when-first-two-stops-agree";
        expectCalls(property, seen, wanted);
    }

    void expectUnchanged(const std::string& property, const TSlotState& before)
    {
        ++tally.refused;
        if (!window.calls.empty())
            violated(property, "a refused call asked the window for " + describe(window.calls));
        if (!(game.state() == before))
            violated(property, "a refused call changed the game record");
    }

public:
    Window window;
    SlotGame game{window};

private:
    bool m_inGame = false;
    bool m_judged = false;
    std::optional<Judgement> m_expected;  // what the tick being checked must report
    int m_draw = 0;
    int m_tick = 0;
    int m_stopsAccepted = 0;
    std::array<int, 3> m_order{};
    std::array<Reel, 3> m_reels{};
    int m_missCount = 0;
    bool m_winOn = false, m_nearOn = false, m_nearEnded = false;
    int m_winStep = 0, m_nearStep = 0;
    Call m_face = face(MascotSheet::Image3, 0);
};

// How one seed plays: eager or patient stops, quick or slow games, draws biased or not.
struct Habits {
    double stop;  // chance per event that a button still open is pressed
    double go;  // chance per event that "Go" is pressed when it would be taken
    double misplay;  // chance of a click the rules refuse (a used button, "Go" too early)
    int favouriteDraw;
};

enum class Action { Go, Stop1, Stop2, Stop3, Tick, WinStep, NearStep };

const char* nameOf(Action a)
{
    switch (a) {
    case Action::Go: return "Go";
    case Action::Stop1: return "BT1";
    case Action::Stop2: return "BT2";
    case Action::Stop3: return "BT3";
    case Action::Tick: return "tick";
    case Action::WinStep: return "win step";
    case Action::NearStep: return "near-miss step";
    }
    return "?";
}

struct Played {
    bool ok = true;
    std::string report;
    Tally tally;
};

Played play(std::uint64_t seed, int steps)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::array<double, 4> stopRates = {0.02, 0.08, 0.3, 0.9};
    const Habits habits{stopRates[seed % 4], seed % 3 == 0 ? 0.02 : 0.3, seed % 5 == 0 ? 0.0 : 0.03,
                        static_cast<int>(seed % 7)};

    Referee referee;
    std::vector<Action> history;
    history.reserve(static_cast<std::size_t>(steps));
    Played played;
    int step = 0;
    try {
        referee.checkBetweenSteps();
        for (; step < steps; ++step) {
            // The events the window could deliver now, each with its weight.
            std::array<double, 7> weight{};
            const auto w = [&](Action a) -> double& { return weight[static_cast<std::size_t>(a)]; };
            w(Action::Tick) = referee.spinOn() ? 1.0 : 0.0;
            w(Action::WinStep) = referee.winOn() ? 0.1 : 0.0;
            w(Action::NearStep) = referee.nearOn() ? 0.3 : (referee.nearEnded() ? habits.misplay : 0.0);
            // "Go" while the last reels still slide drops the game unjudged: now and then, not often.
            w(Action::Go) = !referee.goAccepted() ? habits.misplay : referee.spinOn() ? habits.go * 0.03 : habits.go;
            for (int i = 1; i <= 3; ++i)
                w(static_cast<Action>(static_cast<int>(Action::Stop1) + i - 1))
                    = referee.stopOpen(i) ? habits.stop : habits.misplay;
            double total = 0;
            for (double x : weight)
                total += x;
            const double pick = unit(rng) * total;
            std::size_t chosen = weight.size();
            double below = 0;
            for (std::size_t k = 0; k < weight.size(); ++k) {
                if (weight[k] == 0.0)
                    continue;
                chosen = k;  // the last possible event, should rounding carry the pick past the end
                below += weight[k];
                if (pick < below)
                    break;
            }
            const auto action = static_cast<Action>(chosen);
            history.push_back(action);
            switch (action) {
            case Action::Go: {
                const int draw = unit(rng) < 0.3 ? habits.favouriteDraw % 6 : static_cast<int>(rng() % 6);
                referee.pressGo(draw);
                break;
            }
            case Action::Stop1: referee.pressStop(1); break;
            case Action::Stop2: referee.pressStop(2); break;
            case Action::Stop3: referee.pressStop(3); break;
            case Action::Tick: referee.tick(); break;
            case Action::WinStep: referee.winStep(); break;
            case Action::NearStep: referee.nearStep(); break;
            }
            referee.checkBetweenSteps();
        }
    } catch (const Violation& v) {
        std::ostringstream out;
        out << "broken rule \"" << v.property << "\" at step " << step << " of seed " << seed << "\n   " << v.detail
            << "\n   last events:";
        const std::size_t from = history.size() > 24 ? history.size() - 24 : 0;
        for (std::size_t k = from; k < history.size(); ++k)
            out << ' ' << nameOf(history[k]) << (k + 1 < history.size() ? "," : "");
        out << "\n   replay: POTESLOT_SEED=" << seed << " game_tests --gtest_filter='RandomPlay.*'";
        played.ok = false;
        played.report = out.str();
    }
    referee.tally.steps = step;
    played.tally = referee.tally;
    return played;
}

TEST(RandomPlay, EveryRuleHoldsThroughMillionsOfRandomEvents)
{
    std::vector<std::uint64_t> seeds;
    if (const char* only = std::getenv("POTESLOT_SEED"); only != nullptr && *only != '\0') {
        seeds.push_back(std::strtoull(only, nullptr, 10));
    } else {
        for (std::uint64_t seed = 1; seed <= kSeeds; ++seed)
            seeds.push_back(seed);
    }

    Tally total;
    int failures = 0;
    for (const std::uint64_t seed : seeds) {
        const Played played = play(seed, kStepsPerSeed);
        total.add(played.tally);
        if (!played.ok) {
            ADD_FAILURE() << played.report;
            if (++failures >= 3)
                break;  // the first few seeds say enough
        }
    }

    std::printf("random play: %zu seeds, %lld steps, %lld games (%lld judged, %lld dropped by an early Go), "
                "%lld wins, %lld near misses (%lld shown to the end), %lld drought hints, %lld tense faces, "
                "%lld refused calls, %lld win-show and %lld near-miss steps\n",
                seeds.size(), total.steps, total.games, total.judged, total.dropped, total.wins, total.nearMisses,
                total.endedNearMisses, total.hints, total.tense, total.refused, total.winSteps, total.nearSteps);

    // The run must have reached every outcome, or it proved less than it claims.
    if (seeds.size() > 1) {
        EXPECT_GE(total.steps, static_cast<long long>(kSeeds) * kStepsPerSeed);
        EXPECT_GT(total.wins, 0);
        EXPECT_GT(total.nearMisses, 0);
        EXPECT_GT(total.endedNearMisses, 0);
        EXPECT_GT(total.hints, 0);
        EXPECT_GT(total.dropped, 0);
        EXPECT_GT(total.refused, 0);
    }
}

}  // namespace
