#!/usr/bin/env bash
# The zoom as the desktop sees it: the real program on a private Xvfb under a real window manager
# (openbox), read through the X server and the window manager.
#   zoom_on_the_desktop.sh PROGRAM place   one window for good: the same X window, its window
#                                          manager state and its place kept through zoom changes,
#                                          20 round trips without drift, and a close request at
#                                          2x with the About box open quits
#   zoom_on_the_desktop.sh PROGRAM first   a new player's zoom comes from the screen: 1x up to
#                                          1920 pixels wide, 2x on 3840 (set XVFB_SCREEN)
#   zoom_on_the_desktop.sh PROGRAM fit     a chosen 4x on an 800x600 screen: the zoom in effect is
#                                          the largest at which the About box fits, and the box
#                                          with its frame and close box lies on the screen; a zoom key
#                                          past what fits changes and stores nothing; a window the
#                                          zoom pushed back onto the screen returns to the player's
#                                          place when it shrinks
set -euo pipefail
program=$1 check=$2
. "$(dirname "$0")/../support/private_xvfb.sh"
. "$(dirname "$0")/../support/windows.sh"
export LANGUAGE=ja LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" HOME="$work" XDG_CONFIG_HOME="$work/config"
start_window_manager

fail() { echo "FAIL: $*"; cat "$work/game.log" 2>/dev/null; exit 1; }
# The window's own area on the screen, as the X server has it: X Y WIDTH HEIGHT.
place() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}'; }
width_becomes() { # $1 window, $2 width: waits for it
    for _ in $(seq 100); do
        [ "$(place "$1" | cut -d' ' -f3)" = "$2" ] && return 0
        sleep 0.05
    done
    fail "window $1 is $(place "$1" | cut -d' ' -f3) wide, not $2"
}
start_game() {
    "$program" "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
    main=$(window_named 'ぽてまるｽﾛｯﾄ')
    sleep 0.5
    xdotool windowactivate --sync "$main"
}

case $check in
place)
    start_game
    read -r x y w h < <(place "$main")
    [ "$w" = 166 ] || fail "starts $w wide"
    wmctrl -i -r "$main" -b add,above
    sleep 0.2
    xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "openbox did not keep it above"

    xdotool key ctrl+equal
    width_becomes "$main" 332
    [ "$(window_named 'ぽてまるｽﾛｯﾄ')" = "$main" ] || fail "another window shows the game at 2x"
    xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the window manager's state was lost at 2x"
    read -r x2 y2 w2 h2 < <(place "$main")
    [ "$x2 $y2" = "$x $y" ] || fail "at 2x its corner moved from $x,$y to $x2,$y2"
    [ "$h2" = $((2 * h)) ] || fail "at 2x it is $h2 high, not $((2 * h))"
    echo "ok: 2x is the same window $main, still above, corner kept at $x,$y"

    for _ in $(seq 20); do
        xdotool key ctrl+minus
        width_becomes "$main" 166
        xdotool key ctrl+equal
        width_becomes "$main" 332
    done
    read -r x3 y3 _ _ < <(place "$main")
    [ "$x3 $y3" = "$x $y" ] || fail "after 20 round trips its corner is at $x3,$y3, not $x,$y"
    echo "ok: 20 round trips, corner still at $x,$y"

    # A close request with the About box open, at 2x: the box is the game's own, and the game quits.
    xdotool key F1
    about=$(window_named 'プログラムについて')
    [ "$(xprop -id "$about" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$main")" ] \
        || fail "the About box is not tied to the game's window: $(xprop -id "$about" WM_TRANSIENT_FOR)"
    # Activated from a task bar, the game's window stays under its box, and the box keeps the keys.
    wmctrl -i -a "$main"
    sleep 0.3
    stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    position_of() { local i=0; for w in $stacking; do [ $((w)) = $(($1)) ] && echo $i; i=$((i + 1)); done; }
    [ "$(position_of "$about")" -gt "$(position_of "$main")" ] || fail "activating the game put it above its About box"
    xdotool key Escape
    for _ in $(seq 40); do xdotool search --name '^プログラムについて$' >/dev/null 2>&1 || break; sleep 0.05; done
    xdotool search --name '^プログラムについて$' >/dev/null 2>&1 && fail "after the game was activated the box did not take Escape"
    echo "ok: activating the game at 2x leaves its About box above it, holding the keys"
    xdotool key F1
    window_named 'プログラムについて' >/dev/null

    wmctrl -i -c "$main"
    for _ in $(seq 60); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$game_pid" 2>/dev/null && fail "the close request was ignored at 2x with the About box open"
    wait "$game_pid" && status=0 || status=$?
    game_pid=""
    [ "$status" = 0 ] || fail "exit status $status after the close request"
    echo "ok: closed at 2x with the About box open, status 0"
    ;;
first)
    start_game
    read -r _ _ w _ < <(place "$main")
    screen_width=${XVFB_SCREEN%%x*}
    expected=1
    [ "$screen_width" -ge 3840 ] && expected=2
    [ "$w" = $((166 * expected)) ] || fail "on a $screen_width-wide screen a new player starts $w wide, not $((166 * expected))"
    echo "ok: $screen_width wide screen, first zoom ${expected}x"
    ;;
fit)
    start_game --zoom 4
    read -r _ _ w _ < <(place "$main")
    [ "$w" = 332 ] || fail "a chosen 4x on 800x600 shows the game $w wide, not at the 2x that fits the About box"
    xdotool key F1
    about=$(window_named 'プログラムについて')
    sleep 0.3
    read -r ax ay aw ah < <(place "$about")
    [ "$aw" = 576 ] || fail "the About box is $aw wide, not 2x"
    read -r left right top bottom < <(xprop -id "$about" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    [ $((ax - left)) -ge 0 ] && [ $((ay - top)) -ge 0 ] && [ $((ax + aw + right)) -le 800 ] && [ $((ay + ah + bottom)) -le 600 ] \
        || fail "the About box and its frame run off the screen: $ax,$ay ${aw}x${ah}, frame $left $right $top $bottom"
    echo "ok: chosen 4x, in effect 2x; the About box with its close box lies on the 800x600 screen"
    xdotool key Escape
    sleep 0.3

    settings=$XDG_CONFIG_HOME/PoteSlot/PoteSlot.ini
    xdotool windowactivate --sync "$main" key ctrl+equal
    sleep 0.3
    read -r _ _ w _ < <(place "$main")
    [ "$w" = 332 ] || fail "a zoom key past what fits made the game $w wide"
    [ -e "$settings" ] && fail "a zoom key past what fits was stored: $(cat "$settings")"
    echo "ok: a zoom key past what fits changes nothing and stores nothing"

    xdotool key ctrl+minus
    width_becomes "$main" 166
    # Near the screen's right and bottom edges, the player's own place.
    read -r left right top bottom < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    xdotool windowmove --sync "$main" $((800 - 166 - right - 20)) $((600 - 103 - bottom - 20))
    sleep 0.3
    read -r x y _ _ < <(place "$main")
    xdotool windowactivate --sync "$main" key ctrl+equal
    width_becomes "$main" 332
    sleep 0.3
    read -r x2 y2 w2 h2 < <(place "$main")
    [ $((x2 + w2 + right)) -le 800 ] && [ $((y2 + h2 + bottom)) -le 600 ] \
        || fail "grown at the edge, the game runs off the screen: $x2,$y2 ${w2}x${h2}"
    xdotool key ctrl+minus
    width_becomes "$main" 166
    sleep 0.3
    read -r x3 y3 _ _ < <(place "$main")
    [ "$x3 $y3" = "$x $y" ] || fail "shrunk again, the game is at $x3,$y3, not at the player's $x,$y"
    echo "ok: pushed onto the screen at 2x, and back at the player's place $x,$y at 1x"
    ;;
*)
    echo "usage: zoom_on_the_desktop.sh PROGRAM place|first|fit" >&2
    exit 2
    ;;
esac
