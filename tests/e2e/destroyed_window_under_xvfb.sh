#!/usr/bin/env bash
# Another X client destroys the game's windows (XDestroyWindow, as `xdotool windowclose` does),
# with no window manager to ask. The main window gone, the game has nothing left to show: it ends
# as after 終了, with status 0 and nothing on stderr, also with the About box open in front. The
# About box gone, the game plays on and F1 opens a new one.
# Usage: destroyed_window_under_xvfb.sh PROGRAM
set -euo pipefail
program=$1
. "$(dirname "$0")/../support/private_xvfb.sh"
. "$(dirname "$0")/../support/windows.sh"
export LANGUAGE=ja LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" HOME="$work"

start_game() {
    "$program" >"$work/game.log" 2>&1 &
    game_pid=$!
    main=$(window_named 'ぽてまるｽﾛｯﾄ')
    sleep 0.3
}
open_about() {
    xdotool windowfocus --sync "$main" key F1
    about=$(window_named 'プログラムについて')
    sleep 0.3
}
expect_exit() { # $1: what was open
    for _ in $(seq 60); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$game_pid" 2>/dev/null; then echo "FAIL: still running with its main window destroyed, $1"; exit 1; fi
    wait "$game_pid" && status=0 || status=$?
    game_pid=""
    [ "$status" = 0 ] || { echo "FAIL: exit status $status with $1"; cat "$work/game.log"; exit 1; }
    [ ! -s "$work/game.log" ] || { echo "FAIL: stderr with $1:"; cat "$work/game.log"; exit 1; }
    echo "main window destroyed with $1: status 0"
}

start_game
xdotool windowclose "$main"
expect_exit "nothing open"

start_game
open_about
xdotool windowclose "$main"
expect_exit "the About box open"

start_game
open_about
xdotool windowclose "$about"
sleep 0.5
kill -0 "$game_pid" || { echo "FAIL: the game ended with its About box"; cat "$work/game.log"; exit 1; }
[ -z "$(xdotool search --onlyvisible --name '^プログラムについて$' 2>/dev/null)" ] || { echo "FAIL: an About box still shown"; exit 1; }
open_about
[ "$about" != "" ] && xdotool search --onlyvisible --name '^プログラムについて$' >/dev/null \
    || { echo "FAIL: F1 opened no About box after the last one was destroyed"; exit 1; }
kill -TERM "$game_pid"
expect_exit "its About box destroyed earlier, then SIGTERM"
echo "PASS"
