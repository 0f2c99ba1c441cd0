/*
 * Runs the slot game's rules without a window. The rules call the recorder through SlotOperations;
 * it writes the calls down in order as text lines and feeds back scripted draws. Slot joins
 * recorder, game and a reference to the game's state, so a test can script draws, drive the game,
 * then compare trace and state.
 */
#pragma once

#include "game/SlotGame.h"
#include "game/SlotOperations.h"

#include <cstdio>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A stand-in for the window that writes down every operation the rules call, one line each, and
// hands out scripted draws.
class RecordingOperations : public SlotOperations {
public:
    std::vector<std::string> trace;
    std::deque<int> draws;
    // Indexed by the numeric value of SlotTimer, so the enumerators must stay within 0 to 2.
    bool timerOn[3] = {false, false, false};

    void DrawReel(int reel, int y, bool resting) override
    {
        trace.push_back("reel " + std::to_string(reel) + " " + std::to_string(y) + (resting ? " rest" : ""));
    }
    void DrawMascot(MascotSheet sheet, int frame) override
    {
        trace.push_back("mascot " + sheetName(sheet) + " " + std::to_string(frame));
    }
    void SetStopColour(int reel, TColor colour) override
    {
        trace.push_back("colour " + std::to_string(reel) + " " + colourName(colour));
    }
    void setTimer(SlotTimer timer, bool on) override
    {
        timerOn[static_cast<int>(timer)] = on;
        trace.push_back(std::string(timerName(timer)) + (on ? " on" : " off"));
    }
    int draw0to5() override
    {
        // An unscripted draw fails loudly here, because front() on an empty deque is undefined.
        if (draws.empty())
            throw std::logic_error("the test scripted too few draws");
        const int d = draws.front();
        draws.pop_front();
        return d;
    }

    bool isOn(SlotTimer timer) const { return timerOn[static_cast<int>(timer)]; }
    // Hands over the lines so far and leaves the trace empty, so the next check sees new calls
    // alone.
    std::vector<std::string> take() { return std::exchange(trace, {}); }

    static std::string sheetName(MascotSheet sheet) { return "Image" + std::to_string(static_cast<int>(sheet) + 2); }
    static std::string colourName(TColor c)
    {
        switch (c) {
        case clPurple: return "purple";
        case clFuchsia: return "fuchsia";
        case clRed: return "red";
        case clBlue: return "blue";
        case clYellow: return "yellow";
        default: {
            // Room for eight hex digits and the terminator, the longest a 32-bit value gives.
            char buf[16];
            std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
            return buf;
        }
        }
    }
    static const char* timerName(SlotTimer t)
    {
        switch (t) {
        case SlotTimer::Spin: return "spin";
        case SlotTimer::WinShow: return "win";
        case SlotTimer::NearMiss: return "nearmiss";
        }
        return "?";
    }
};

using Trace = std::vector<std::string>;

// A game wired to a recorder, its state at hand.
struct Slot {
    RecordingOperations ops;
    SlotGame game{ops};
    // Bound to the state inside game, so it must be declared after it.
    TSlotState& s = game.state();

    // Runs spin ticks the way the window does: only while the spin timer is on.
    int tickUntilSpinStops(int limit = 200)
    {
        int ticks = 0;
        // The limit ends the loop if the game never switches its spin timer off.
        while (ops.isOn(SlotTimer::Spin) && ticks < limit) {
            game.spinTick();
            ++ticks;
        }
        return ticks;
    }
};
