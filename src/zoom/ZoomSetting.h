#pragma once

#include <QString>

// What the program remembers between runs: only the zoom the player last chose. It lives in the
// user's configuration folder, $XDG_CONFIG_HOME/PoteSlot/PoteSlot.ini, or ~/.config when that is
// not set or not an absolute path, as the XDG rules have it. A file that does not read back as
// this setting (another program's, a link to a system file) is never written over, a link that
// leads nowhere never gets its target made, a home that is not there is never made, a write that
// cannot finish (a full disk) leaves the old file as it was, and where the choice cannot be kept,
// stderr says why, once a run.

#include <optional>

// The zoom the player last chose, 1 to 4; nothing when none was chosen yet or the file is
// missing, unreadable or holds anything else. Reading never writes.
std::optional<int> storedZoom();

// Remembers the player's choice; false when it could not be written (the zoom still applies).
bool storeZoom(int factor);

// Where the setting is kept: empty when there is no home folder to keep it in (HOME not set or
// not an absolute path, and the account has none in the password database).
QString zoomSettingsFile();
