#!/usr/bin/env bash
# How the game's pictures reach the X server, read from the running process: with no shared
# memory segment mapped (no MIT-SHM) by default, also once the About box has its own window;
# and with the segments Qt's shared memory maps when the user's own QT_XCB_NO_MITSHM=0 asks for it.
# Usage: drawing_transport_under_xvfb.sh PROGRAM
set -euo pipefail
program=$1
. "$(dirname "$0")/../support/private_xvfb.sh"
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work"

# Shared memory Qt hands to the server: a memfd, a /dev/shm file or a SysV segment.
segments() { grep -cE 'SYSV|memfd:|/dev/shm/' "/proc/$game_pid/maps" || true; }

# Starts the game, opens the About box (F1) and prints how many segments it has then.
segments_with_the_box_open() {
    env "$@" "$program" >"$work/game.log" 2>&1 &
    game_pid=$!
    local id="" windows=0
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && break
        sleep 0.05
    done
    [ -n "$id" ] || { echo "FAIL: the game showed no window" >&2; cat "$work/game.log" >&2; exit 1; }
    xdotool windowfocus --sync "$id" key F1
    for _ in $(seq 200); do
        windows=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | wc -l || true)
        [ "$windows" -ge 2 ] && break
        sleep 0.05
    done
    [ "$windows" -ge 2 ] || { echo "FAIL: F1 opened no About box" >&2; exit 1; }
    sleep 0.3  # both windows drawn
    segments
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
}

plain=$(segments_with_the_box_open)
echo "by default: $plain shared memory segments"
[ "$plain" -eq 0 ] || { echo "FAIL: the game draws through shared memory by default"; exit 1; }
asked=$(segments_with_the_box_open QT_XCB_NO_MITSHM=0)
echo "with QT_XCB_NO_MITSHM=0: $asked"
[ "$asked" -ge 1 ] || { echo "FAIL: the user's QT_XCB_NO_MITSHM=0 did not bring shared memory back"; exit 1; }
echo "PASS: no shared memory by default, the user's choice honoured"
