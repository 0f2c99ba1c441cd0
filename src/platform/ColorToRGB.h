#pragma once

#include "base/TColor.h"

#include <QColor>

// Resolves a system colour to the RGB value the desktop uses for it right now (from the
// application palette); a plain RGB colour comes back unchanged.
TColor ColorToRGB(TColor colour);

// The colour as Qt draws it, system colours resolved.
QColor toQColor(TColor colour);

// The plain TColor (0x00BBGGRR) of a Qt colour; alpha is dropped.
TColor fromQColor(const QColor& colour);
