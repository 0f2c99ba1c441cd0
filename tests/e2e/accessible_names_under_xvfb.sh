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
work=$(mktemp -d)
cleanup() {
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")" XDG_RUNTIME_DIR="$work" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset WAYLAND_DISPLAY QT_QPA_PLATFORM LC_ALL LC_MESSAGES

for language in en ja; do
    LANG=C.UTF-8 LANGUAGE=$language "$program" >"$work/game.log" 2>&1 &
    game_pid=$!
    /usr/bin/python3 "$here/read_accessible_names.py" "$game_pid" "$language" || { cat "$work/game.log"; exit 1; }
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
done
