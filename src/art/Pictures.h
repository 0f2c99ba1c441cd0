#pragma once

#include <array>

// Where the built-in pictures live. They are compiled into the program (the poteart library), so
// nothing is read from disk at run time; the paths below are Qt resource paths.
namespace Pictures {

// Image1: four 32x32 reel symbols at strip offsets 0, 32, 64, 96 on black, and at 128 a second
// copy of the symbol at 0 so that the reel wraps without a seam. 32x160.
inline constexpr char reelStrip[] = ":/art/ReelStrip.bmp";

// Image2 ... Image6: the mascot's sheets, three 32x32 frames on green stacked top to bottom (32x96).
// Only the top-left 31x31 of a frame is ever shown.
inline constexpr char watchSheet[] = ":/art/Watch.bmp";  // watching, tense, fired up
inline constexpr char idleSheet[] = ":/art/Idle.bmp";  // idle, waving one wing, the other
inline constexpr char sulkSheet[] = ":/art/Sulk.bmp";  // three sulking frames
inline constexpr char danceSheetA[] = ":/art/DanceA.bmp";  // three dancing frames
inline constexpr char danceSheetB[] = ":/art/DanceB.bmp";  // three beaming frames

// Two-image icons (32x32 and 16x16, 16 colours, with transparency masks), read by Qt's own ICO
// reader: QIcon(QString::fromLatin1(Pictures::mainIcon)).
inline constexpr char mainIcon[] = ":/art/MainIcon.ico";  // the mascot in sunglasses
inline constexpr char aboutIcon[] = ":/art/AboutIcon.ico";  // the mascot; a small computer at 16x16

// The five sheets in holder order, Image2 to Image6.
inline constexpr std::array<const char*, 5> sheets{watchSheet, idleSheet, sulkSheet, danceSheetA, danceSheetB};

inline constexpr std::array<const char*, 8> all{reelStrip,   watchSheet,  idleSheet, sulkSheet,
                                                danceSheetA, danceSheetB, mainIcon,  aboutIcon};

}  // namespace Pictures

// Registers the pictures with Qt's resource system. Call it once before the first picture is
// opened (QResource registration is idempotent, so calling it again does no harm).
void initPictures();
