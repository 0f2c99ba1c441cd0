#!/usr/bin/env bash
# Starts the real program on a private Xvfb display under a real window manager (openbox) and
# closes its main window the way a task bar or another program does: wmctrl asks the window
# manager (_NET_CLOSE_WINDOW), which sends the window its close request. Once while a game spins
# with the About box open in front, once with nothing open; both times the program must end at
# once with status 0, as after 終了. Then Ctrl+Q, pressed in the About box, ends it the same way.
# Usage: close_under_window_manager.sh PROGRAM
set -euo pipefail
program=$1
. "$(dirname "$0")/../support/private_xvfb.sh"
. "$(dirname "$0")/../support/windows.sh"
export LANGUAGE=ja LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" HOME="$work"
start_window_manager

start_game() {
    "$program" >"$work/game.log" 2>&1 &
    game_pid=$!
    main=$(window_named 'ぽてまるｽﾛｯﾄ')
    # The window manager decides where the frame goes: find the green client area on screen, once
    # the window has been drawn there (on a busy machine that can take a while).
    cx=""
    for _ in $(seq 50); do
        import -window root "$work/screen.png"
        read -r size cx cy < <(convert "$work/screen.png" -fill black +opaque "#008000" -trim \
                                   -format "%wx%h %X %Y\n" info: 2>/dev/null | tr -d +) || true
        [ "${size:-}" = 166x81 ] && break
        cx=""
        sleep 0.1
    done
    [ -n "$cx" ] || { echo "FAIL: the game's client area never appeared on the screen (last seen: ${size:-none})"; cp "$work/screen.png" "${POTESLOT_SCREENSHOTS:-$work}/close-start.png" 2>/dev/null; cat "$work/game.log"; exit 1; }
}
expect_exit() { # $1: how it was closed, $2: what was open
    for _ in $(seq 60); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$game_pid" 2>/dev/null; then echo "FAIL: $1 ignored with $2"; exit 1; fi
    wait "$game_pid" && status=0 || status=$?
    game_pid=""
    [ "$status" = 0 ] || { echo "FAIL: exit status $status after $1 with $2"; cat "$work/game.log"; exit 1; }
    echo "$1 with $2: status 0"
}
close_and_expect_exit() { # $1: what was open
    wmctrl -i -c "$main"
    expect_exit close "$1"
}

start_game
xdotool mousemove $((cx + 141)) $((cy + 61)) click 1   # "Go"
xdotool mousemove $((cx + 55)) $((cy - 11)) click 1    # "説明", second in the menu bar
window_named 'プログラムについて' >/dev/null
close_and_expect_exit "the About box open during a spin"

start_game
close_and_expect_exit "nothing open"

# Ctrl+Q quits from the About box too, as the close request does: the box has the keyboard.
start_game
xdotool mousemove $((cx + 141)) $((cy + 61)) click 1   # "Go"
xdotool key F1
about=$(window_named 'プログラムについて')
xdotool windowfocus --sync "$about"
xdotool key ctrl+q
expect_exit Ctrl+Q "the About box open during a spin"
echo "e2e: close requests passed"
