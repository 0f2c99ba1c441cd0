#!/usr/bin/env bash
# Starts the real program as a native Wayland client of a private weston and plays it with real
# pointer input from outside the process. weston's headless back end has no input devices, so
# this weston runs on its X11 back end (pixman renderer) inside a private Xvfb: xdotool moves and
# clicks the X pointer over weston's window, weston turns that into its own seat's pointer events,
# and the game gets them over the Wayland protocol like any other client. The game itself sees no
# X display. Screenshots come from weston's own screenshooter.
# Checks: the window appears with its 166x81 client area, the maximise box Qt draws leaves it at
# that size, an instant stop of all three reels wins, and "終了" ends the program with status 0.
# Usage: play_under_weston.sh PROGRAM REEL_STRIP_BMP OUTPUT_DIR
set -euo pipefail
program=$1 strip=$2 out=$3
mkdir -p "$out"
# weston's output is 320x240 at the top left of a larger X screen, so the pointer can leave it.
XVFB_SCREEN=400x300x24 WESTON_OUTPUT=320x240 . "$(dirname "$0")/../support/weston_in_xvfb.sh"
export LANGUAGE=ja LC_ALL=C.UTF-8

enter_pointer() { # weston follows the X pointer once it has seen it enter its window
    DISPLAY=$x_display xdotool mousemove 390 290 sleep 0.1 mousemove 160 120 sleep 0.1
}
at() { echo "mousemove $((cx + $1)) $((cy + $2))"; } # client-area coordinates, as xdotool words
click_at() {
    # shellcheck disable=SC2046
    DISPLAY=$x_display xdotool $(at "$1" "$2") click 1
}

( unset DISPLAY; WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland exec "$program" ) >"$work/game.log" 2>&1 &
game_pid=$!
area=""
for _ in $(seq 100); do
    screenshot "$work/start.png"
    read -r area cx cy < <(green_area "$work/start.png") || true
    [ "$area" = 166x81 ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended at start-up"
    sleep 0.1
done
[ "$area" = 166x81 ] || fail "no 166x81 client area on screen (found '$area')"
sleep 0.3
screenshot "$out/wayland-rest.png"

enter_pointer

# Qt's own title bar (30 pixels, 3-pixel borders) above the menu bar (22 pixels) carries a
# maximise box 49 to 31 pixels left of the frame's right edge. Clicking it must leave the game
# running at its size; weston may place the window anew.
click_at 129 -37
sleep 0.5
screenshot "$work/rest.png"
read -r area cx cy < <(green_area "$work/rest.png") || true
# A hover makes the window draw again, which is when a compositor would object to its size.
enter_pointer
# shellcheck disable=SC2046
DISPLAY=$x_display xdotool $(at 141 61) sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "the maximise box ended the program"
screenshot "$work/rest.png"
read -r area cx cy < <(green_area "$work/rest.png") || true
[ "$area" = 166x81 ] || fail "after the maximise box the client area is '$area', not 166x81"
enter_pointer

reel_cell() { # $1: screenshot, $2: reel 1..3 -> $work/reel$2.png
    convert "$1" -crop "32x32+$((cx + 10 + ($2 - 1) * 36))+$((cy + 10))" +repage "$work/reel$2.png"
}
symbol_of_reel() { # $1: screenshot, $2: reel; prints the strip offset it shows, or "none"
    reel_cell "$1" "$2"
    for offset in 0 32 64 96; do
        convert "$strip" -crop "32x32+0+$offset" +repage "$work/cell$offset.png"
        diff=$(compare -metric AE "$work/reel$2.png" "$work/cell$offset.png" null: 2>&1 || true)
        [ "$diff" = 0 ] && { echo "$offset"; return; }
    done
    echo none
}
for i in 1 2 3; do
    [ "$(symbol_of_reel "$work/rest.png" $i)" = 0 ] || fail "reel $i does not show the standing mascot at rest"
done

# "Go" and the three stops in one burst, within the first ticks: all three rest on the symbol
# they started from, a win. Reel 3 leaves the standing mascot first, so it is stopped first.
won=no
for attempt in 1 2 3; do
    # shellcheck disable=SC2046
    DISPLAY=$x_display xdotool $(at 141 61) click 1 $(at 97 61) click 1 $(at 61 61) click 1 $(at 25 61) click 1
    sleep 1.5
    screenshot "$work/after.png"
    a=$(symbol_of_reel "$work/after.png" 1) b=$(symbol_of_reel "$work/after.png" 2) c=$(symbol_of_reel "$work/after.png" 3)
    if [ "$a" != none ] && [ "$a" = "$b" ] && [ "$b" = "$c" ]; then won=yes; break; fi
    echo "attempt $attempt: no line of three ($a $b $c), trying again"
done
[ $won = yes ] || fail "no line of three after instant stops"
sleep 0.5
screenshot "$out/wayland-win.png"
echo "won on symbol $a"

# "終了" is the first item of the menu bar, just above the client area.
click_at 18 -11
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$game_pid" 2>/dev/null; then
    # Still a failure; the picture and a second, slower click say what kind.
    screenshot "$out/wayland-quit-failed.png"
    # shellcheck disable=SC2046
    DISPLAY=$x_display xdotool $(at 18 -11) sleep 0.3 click 1
    sleep 2
    kill -0 "$game_pid" 2>/dev/null && again="did not either" || again="did"
    fail "終了 did not end the program; a second click after a hover $again (screen: wayland-quit-failed.png)"
fi
wait "$game_pid" && status=0 || status=$?
game_pid=""
[ "$status" = 0 ] || fail "exit status $status"
grep -qi "xcb\|could not connect" "$work/game.log" && fail "the program tried X11"
echo "e2e wayland: 1 passed, 0 failed"
