#pragma once

#include "base/TColor.h"

// The picture sheets the mascot is drawn from, named after their holders in the main window.
enum class MascotSheet {
    Image2,  // watch: watching, tense, fired up
    Image3,  // idle: idle, waving one wing, waving the other
    Image4,  // sulk
    Image5,  // dance A
    Image6,  // dance B (beaming)
};

enum class SlotTimer {
    Spin,  // 30 ms, drives the reels
    WinShow,  // 200 ms, the win show
    NearMiss,  // 200 ms, the near-miss show
};

// Everything the rules may do to the window. The main window implements it; tests record it.
// Every call runs to completion before it returns; only setTimer may throw, as said there.
class SlotOperations {
public:
    virtual ~SlotOperations() = default;

    // Copy the 32-row strip window starting at offset y into reel i (1..3). y lies in -7..128.
    // resting: the reel has come to rest on this picture (a whole cell), rather than passing it.
    virtual void DrawReel(int reel, int y, bool resting) = 0;
    // Copy frame 0..2 of a sheet into the mascot box.
    virtual void DrawMascot(MascotSheet sheet, int frame) = 0;
    // Give stop button i (1..3) its face colour.
    virtual void SetStopColour(int reel, TColor colour) = 0;
    // Switching a running timer on keeps its phase; switching an idle one off does nothing.
    // Switching the spin timer on throws (a std::exception with the message for the player) when
    // no timer can be had; it is then off, and switching it on again tries anew.
    virtual void setTimer(SlotTimer timer, bool on) = 0;
    // A uniformly distributed whole number from 0 to 5.
    virtual int draw0to5() = 0;
};
