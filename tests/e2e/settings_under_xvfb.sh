#!/usr/bin/env bash
# The zoom setting as the real program writes it when the player zooms by key on a private Xvfb,
# where a hostile or unlucky home holds something else at its place: a link to a copy of a
# system file, a link to nothing, a relative XDG_CONFIG_HOME. The game never writes through the
# first, never makes the second's target, ignores the third as the XDG rules say, and says once
# on stderr why a choice is not kept, however often the player zooms.
# Usage: settings_under_xvfb.sh PROGRAM
set -euo pipefail
program=$1
. "$(dirname "$0")/../support/private_xvfb.sh"
# The window is found by its Japanese caption, matched as UTF-8 text also from a shell that set
# no locale (C.UTF-8 is the one every Debian has).
export XDG_RUNTIME_DIR="$work" LC_ALL=C.UTF-8

. "$(dirname "$0")/settings_game.sh"

# The lines the game wrote about the setting.
said() { grep -c "^poteslot: the zoom is not remembered: " "$work/game.err" || true; }

home="$work/home"
settings="$home/.config/PoteSlot/PoteSlot.ini"
mkdir -p "$home/.config/PoteSlot"
printf 'root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n' >"$work/passwd-copy"
cp "$work/passwd-copy" "$work/passwd-kept"

# A link to a copy of a system file.
ln -s "$work/passwd-copy" "$settings"
start_game "$work" -u XDG_CONFIG_HOME HOME="$home"
zoom_in_to 332
zoom_in_to 498
stop_game
cmp -s "$work/passwd-copy" "$work/passwd-kept" || { echo "FAIL: the linked file was written over:"; cat "$work/passwd-copy"; exit 1; }
[ -L "$settings" ] || { echo "FAIL: the link was replaced"; exit 1; }
[ "$(said)" = 1 ] || { echo "FAIL: expected one line on stderr about the setting"; cat "$work/game.err"; exit 1; }
grep -q "is not this game's settings file" "$work/game.err" || { echo "FAIL: the line does not say why"; cat "$work/game.err"; exit 1; }
echo "a link to a system file's copy: left as it was, said once"

# A link to nothing.
rm "$settings"
ln -s "$work/no-such-file" "$settings"
start_game "$work" -u XDG_CONFIG_HOME HOME="$home"
zoom_in_to 332
zoom_in_to 498
stop_game
[ ! -e "$work/no-such-file" ] || { echo "FAIL: the link's target was made"; exit 1; }
[ "$(said)" = 1 ] || { echo "FAIL: expected one line on stderr about the setting"; cat "$work/game.err"; exit 1; }
grep -q "is a link to nothing" "$work/game.err" || { echo "FAIL: the line does not say why"; cat "$work/game.err"; exit 1; }
echo "a link to nothing: no target made, said once"

# A relative XDG_CONFIG_HOME is no configuration folder: the file goes under HOME, not under the
# folder the game was started from.
rm "$settings"
mkdir "$work/cwd"
start_game "$work/cwd" HOME="$home" XDG_CONFIG_HOME=relative-config
zoom_in_to 332
stop_game
[ -z "$(ls -A "$work/cwd")" ] || { echo "FAIL: the game wrote under the folder it started from:"; ls -R "$work/cwd"; exit 1; }
grep -q '^zoom=2$' "$settings" || { echo "FAIL: the zoom was not kept under HOME"; ls -R "$home"; exit 1; }
[ "$(said)" = 0 ] || { echo "FAIL: a line about a setting that was kept"; cat "$work/game.err"; exit 1; }
echo "a relative XDG_CONFIG_HOME: ignored, kept in $settings"
echo "PASS"
