#pragma once

// What the program remembers between runs: only the zoom the player last chose. It lives in the
// user's configuration folder ($XDG_CONFIG_HOME/PoteSlot/PoteSlot.ini, ~/.config when unset).

// The zoom the player last chose, 1 to 4; 1 when nothing was chosen yet or the file is missing,
// unreadable or holds anything else. Reading never writes.
int storedZoom();

// Remembers the player's choice; false when it could not be written (the zoom still applies).
bool storeZoom(int factor);
