#pragma once

#include <optional>

class QFont;

// Qt draws text unhinted in every font it first loads while a screen has a scale, as a zoomed
// one has, whatever the desktop asks for. The zoomed windows are drawn at 1x and shown n times
// larger: their text must keep the 1x glyphs, also in fonts first loaded at a zoom (a game
// started zoomed, the About box opened zoomed). Called while the screens are at 1x, before a zoom
// is applied: from then on the application's font asks outright for the hinting its fonts get
// now, at 1x, on this desktop. Where that hinting has no name Qt can ask for, nothing changes.
void keepOneXHinting();

// The hinting Qt's FreeType engine makes the font's glyphs with now, as a QFontEngine::HintStyle
// (0 none to 3 full); none for an engine of another kind.
std::optional<int> hintStyleOf(const QFont& font);
