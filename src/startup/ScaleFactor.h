#pragma once

// Qt multiplies every window by the factor QT_SCALE_FACTOR gives, as it is: 0 or less leaves no
// window to see (or one too large for any screen), and a fraction such as 1.5 scales the pixel
// art unevenly, past the whole-number rounding the program sets for the screen's own factor.
// Call before the application object exists, while main is the only thread: a factor of 0 or
// less is said once on stderr and dropped (the windows keep their own size), a fraction is
// rounded to a whole number as the screen's factor is, never below 1. A value that is no number
// at all Qt ignores by itself.
void settleScaleFactor();
