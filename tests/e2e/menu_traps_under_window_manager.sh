#!/usr/bin/env bash
# Starts the real program on a private Xvfb display under a real window manager (openbox) and
# types, through the X server's XTest, the keys a player presses by habit after a stray Alt or
# F10: the game's keys play and the program runs on, Return and keypad Enter on the highlighted
# 終了 included, the keypad's stops (NumLock off) stop the reels, and a click in the window gives
# the keyboard back. Then 終了 chosen on purpose (a move to it and Return, its letter Q, Alt+Q,
# Ctrl+Q) ends the program with status 0. Prints each sequence and what came of it.
# Usage: menu_traps_under_window_manager.sh PROGRAM
set -euo pipefail
program=$1
. "$(dirname "$0")/../support/private_xvfb.sh"
. "$(dirname "$0")/../support/windows.sh"
export LANGUAGE=ja LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" HOME="$work"
start_window_manager
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start_game() {
    "$program" >"$work/game.log" 2>&1 &
    game_pid=$!
    main=$(window_named 'ぽてまるｽﾛｯﾄ')
    # The window manager decides where the frame goes: find the green client area on screen.
    cx=""
    for _ in $(seq 50); do
        import -window root "$work/screen.png"
        read -r size cx cy < <(convert "$work/screen.png" -fill black +opaque "#008000" -trim \
                                   -format "%wx%h %X %Y\n" info: 2>/dev/null | tr -d +) || true
        [ "${size:-}" = 166x81 ] && break
        cx=""
        sleep 0.1
    done
    [ -n "$cx" ] || { echo "FAIL: the game's client area never appeared"; cat "$work/game.log"; exit 1; }
    xdotool windowfocus --sync "$main"
    sleep 0.3
}
stop_game() {
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}
alive() { kill -0 "$game_pid" 2>/dev/null; }
reels() { import -window root -crop "106x34+$((cx + 9))+$((cy + 9))" +repage "$1"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
spinning() {
    reels "$work/a.png"
    sleep 0.1
    reels "$work/b.png"
    ! same "$work/a.png" "$work/b.png"
}
settles() {
    for _ in $(seq 20); do
        spinning || return 0
        sleep 0.2
    done
    return 1
}
# Types the keys one by one as a player does; "click" is a click on the green area.
play() {
    for k in "$@"; do
        if [ "$k" = click ]; then
            xdotool mousemove $((cx + 150)) $((cy + 20)) click 1
        else
            xdotool key "$k"
        fi
        sleep 0.15
    done
    sleep 0.5
}

# Each sequence, and what the game shows afterwards: "spins" a game going on, "stopped" a game
# whose three reels the keys stopped, "rest" no game started.
traps=(
    "spins|Alt_L g space space space Return"
    "rest|F10 Return"
    "rest|Alt_L KP_Enter"
    "spins|g F10 Return"
    "spins|g Alt_L KP_Enter"
    "stopped|Alt_L g KP_End KP_Down KP_Next"
    "stopped|Alt_L g KP_End KP_Down KP_Next KP_Enter"
    "rest|F10 click Return"
    "spins|g F10 click Return"
    "spins|F10 g Alt_L KP_Enter"
    "spins|Alt_L Tab g Return"
    "spins|Alt_L Menu g Escape Return"
    "stopped|g F10 1 F10 2 F10 3"
)
start_game
for trap in "${traps[@]}"; do
    expect=${trap%%|*} keys=${trap#*|}
    # shellcheck disable=SC2086
    play $keys
    if ! alive; then
        fail "'$keys' ended the program"
        start_game
        continue
    fi
    case $expect in
    spins) spinning && result="runs, a game spinning" || { result="runs, but no game spins"; fail "'$keys': $result"; } ;;
    stopped) settles && result="runs, the reels stopped" || { result="runs, but the reels never stop"; fail "'$keys': $result"; } ;;
    rest) spinning && { result="runs, but a game spins"; fail "'$keys': $result"; } || result="runs, nothing started" ;;
    esac
    echo "$keys: $result"
    # The next sequence starts from rest: stop whatever spins, then wait for the reels.
    play Escape 1 2 3
    settles || fail "after '$keys' the reels would not stop"
done
stop_game

# 終了 on purpose.
for keys in "F10 Right Left Return" "Alt_L Right Left KP_Enter" "F10 q" "Alt_L q" "alt+q" "ctrl+q" "g alt+q" "g ctrl+q"; do
    start_game
    # shellcheck disable=SC2086
    play $keys
    for _ in $(seq 60); do alive || break; sleep 0.05; done
    if alive; then
        fail "'$keys' did not end the program"
        stop_game
        continue
    fi
    wait "$game_pid" && status=0 || status=$?
    game_pid=""
    [ "$status" = 0 ] || fail "'$keys' ended the program with status $status"
    echo "$keys: quits, status $status"
done

[ "$failures" = 0 ] || { echo "menu traps: $failures failed"; exit 1; }
echo "menu traps: all passed"
