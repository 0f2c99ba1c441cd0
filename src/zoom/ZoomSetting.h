#pragma once

// What the program remembers between runs: only the zoom the player last chose. It lives in the
// user's configuration folder ($XDG_CONFIG_HOME/PoteSlot/PoteSlot.ini, ~/.config when unset).

#include <optional>

// The zoom the player last chose, 1 to 4; nothing when none was chosen yet or the file is
// missing, unreadable or holds anything else. Reading never writes.
std::optional<int> storedZoom();

// Remembers the player's choice; false when it could not be written (the zoom still applies).
bool storeZoom(int factor);
