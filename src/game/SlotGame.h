#pragma once

#include "game/SlotOperations.h"
#include "game/SlotState.h"

#include <array>
#include <optional>

// What a finished game came to, as the judgement decides it.
enum class Outcome {
    Loss,
    Win,  // three equal pictures: the win show runs
    NearMiss,  // the first two stops agreed and the third spoiled it: the mascot sulks
};

struct Judgement {
    Outcome outcome = Outcome::Loss;
    bool firedUp = false;  // a loss after a long drought: the mascot shows its fired-up face
    std::array<int, 3> line{};  // the picture (0..3) each reel rests on, from left to right

    bool operator==(const Judgement&) const = default;
};
// The rules of one slot machine: start a game, stop reels, move them every spin tick, judge the
// line and run the mascot's shows. It acts on the window only through SlotOperations, so it runs
// unchanged against the real window or a test's recorder.
class SlotGame {
public:
    explicit SlotGame(SlotOperations& ops) : m_ops(ops) {}

    TSlotState& state() { return m_state; }
    const TSlotState& state() const { return m_state; }

    // "Go". Refused while any reel still accepts a stop. When the spin timer cannot be had the
    // exception from setTimer leaves here: the reels then accept stops but never move, and the
    // next "Go" after all three are stopped tries again.
    void startGame();
    // A stop button, reel 1..3. Does nothing unless that reel is still spinning.
    void requestStop(int reel);
    // One 30 ms step of the reels; judges the game on the tick that settles the last reel and
    // returns that judgement.
    std::optional<Judgement> spinTick();
    // The judgement of a finished game: win, near miss, drought hint or nothing.
    Judgement Hantei();
    // One 200 ms step of the win show (runs until the next "Go").
    void winShowStep();
    // One 200 ms step of the near-miss show (ends by itself on the idle face).
    void nearMissStep();

    // The symbol a reel will rest on when its stop is accepted at this position.
    static int stopTargetFor(int reelPos);
    // Whether a reel heading for target has moved strictly past it at this position.
    static bool isInStopWindow(int target, int reelPos);
    // The speeds of reels 1..3 for a tick of a game, before stopped reels are slowed to 4.
    struct Speeds {
        int reel[3];
    };
    static Speeds speedsFor(const TSlotState& state);

private:
    SlotOperations& m_ops;
    TSlotState m_state;
};
