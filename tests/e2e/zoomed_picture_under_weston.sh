#!/usr/bin/env bash
# A game started zoomed, as a native Wayland client, shows its designed pictures blown up: the
# real program under a private weston (its X11 back end, pixman renderer, inside a private Xvfb),
# once at 1x and once started with --zoom 2, its client area read from weston's own screenshots
# with the pointer parked outside the window. In the 2x picture the reels, their frames, the stop
# buttons and the mascot must equal the 1x ones with each pixel made a 2x2 square ("Go" is set in
# the font twice its size). Keeps the pictures that differ in OUTPUT_DIR.
# Usage: zoomed_picture_under_weston.sh PROGRAM OUTPUT_DIR
set -euo pipefail
program=$1 out=$2
mkdir -p "$out"
# weston's output is 640x480 at the top left of a larger X screen, so the pointer can leave it.
XVFB_SCREEN=800x600x24 WESTON_OUTPUT=640x480 . "$(dirname "$0")/../support/weston_in_xvfb.sh"
. "$(dirname "$0")/../support/pictures.sh"
export LANGUAGE=ja LC_ALL=C.UTF-8

# The window's client area at zoom $1, started with the rest of the arguments.
picture() {
    local n=$1 file=$2
    shift 2
    local home=$work/home$n
    ( unset DISPLAY; HOME=$home XDG_CONFIG_HOME=$home/config WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland \
        exec "$program" "$@" ) >"$work/game.log" 2>&1 &
    game_pid=$!
    local area="" cx cy
    for _ in $(seq 100); do
        screenshot "$work/shot.png"
        read -r area cx cy < <(green_area "$work/shot.png") || true
        [ "$area" = "$((166 * n))x$((81 * n))" ] && break
        kill -0 "$game_pid" 2>/dev/null || fail "the program ended at start-up"
        sleep 0.1
    done
    [ "$area" = "$((166 * n))x$((81 * n))" ] || fail "no $((166 * n))x$((81 * n)) client area at ${n}x (found '$area')"
    # weston follows the X pointer once it has seen it enter; parked in the output's corner, it
    # is drawn outside the window.
    DISPLAY=$x_display xdotool mousemove 790 590 sleep 0.1 mousemove 2 2 sleep 0.3
    screenshot "$work/shot.png"
    read -r area cx cy < <(green_area "$work/shot.png") || true
    convert "$work/shot.png" -crop "$((166 * n))x$((81 * n))+$cx+$cy" +repage "$file"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}

picture 1 "$work/one.png"
picture 2 "$work/two.png" --zoom 2
# Everything left of "Go", then the mascot.
for part in "120x81+0+0 240x162+0+0" "31x31+124+10 62x62+248+20"; do
    read -r small big <<<"$part"
    convert "$work/one.png" -crop "$small" +repage -filter point -resize 200% "$work/blown.png"
    convert "$work/two.png" -crop "$big" +repage "$work/part.png"
    if ! same_picture "$work/blown.png" "$work/part.png" "$out/weston-started-at-2x-${small%%+*}"; then
        fail "started at 2x, $differ pixels of $small differ from the 1x picture blown up"
    else
        echo "ok: started at 2x under weston, $small is the 1x picture blown up"
    fi
done
