#!/usr/bin/env bash
# Starts the real program in each language on a private Xvfb display with a private session bus
# and accessibility bus, and reads it from that bus as a screen reader does
# (read_accessible_names.py): English names and descriptions with no Japanese left, and the
# Japanese ones by default.
# Usage: accessible_names_under_xvfb.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${POTESLOT_PRIVATE_BUS:-}" ]; then
    # A session bus of our own, ended with this script; it starts the accessibility bus on demand.
    POTESLOT_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
. "$(dirname "$0")/../support/private_xvfb.sh"
export XDG_RUNTIME_DIR="$work" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset LC_ALL LC_MESSAGES

for language in en ja; do
    LANG=C.UTF-8 LANGUAGE=$language "$program" >"$work/game.log" 2>&1 &
    game_pid=$!
    /usr/bin/python3 "$here/read_accessible_names.py" "$game_pid" "$language" || { cat "$work/game.log"; exit 1; }
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
done
