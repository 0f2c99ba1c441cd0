#pragma once

#include "game/SlotGame.h"

#include <QString>

#include <array>

// What a screen reader hears of the main window: the names of its controls and pictures, what a
// reel or the mascot shows right now, and what a finished game came to. The texts are Japanese
// and translated in the main window's context, "TForm1".
namespace AccessibleTexts {

// The main window's own description: the keys for "Go" and the three stops.
QString windowDescription();
// Every key of the game, in one paragraph.
QString keysDescription();

QString goDescription();
QString stopName(int reel);
QString stopDescription(int reel);
QString reelName(int reel);
QString reelDescription(int reel);
QString mascotName();
QString mascotDescription();

// The symbol of strip cell 0..3 (offsets 0, 32, 64, 96).
QString symbolName(int cell);
QString spinning();
// The mascot's face for a frame 0..2 of a sheet.
QString faceName(MascotSheet sheet, int frame);

// That a game has started, said once as "Go" starts it.
QString gameStarted();
// A stop taken: which reel, and the symbol it comes to rest on.
QString stopTaken(int reel, int cell);
// A game started before the last one was judged, whose last stop nothing else told: that stop,
// and that the new game runs without a judgement of the old one.
QString startedBeforeJudgement(const QString& lastStop);

// One sentence for a finished game: how it ended, what the three reels show from left to
// right, and that the mascot is fired up when it is.
QString outcome(Outcome result, bool firedUp, const std::array<QString, 3>& shown);

}  // namespace AccessibleTexts
