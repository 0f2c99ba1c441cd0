#!/usr/bin/env bash
# A zoomed game shows exactly the 1x picture blown up: the real program on a private Xvfb, once
# at 1x and at 2x three ways (started so on the command line, from the remembered setting, and
# zoomed by key after a start at 1x),
# read from the X server in the same states: at rest, the pointer over Go, Go held down, and the
# About box. Every 2x picture must equal its 1x picture with each pixel made a 2x2 square: the
# menu's texts and the box's labels drawn with the 1x hinting, the Go button's face as at 1x.
# Keeps the pictures that differ, and the differences, in OUTPUT_DIR.
# Usage: zoomed_picture_under_xvfb.sh PROGRAM OUTPUT_DIR
set -euo pipefail
program=$1 out=$2
mkdir -p "$out"
. "$(dirname "$0")/../support/private_xvfb.sh"
. "$(dirname "$0")/../support/windows.sh"
. "$(dirname "$0")/../support/pictures.sh"
export LANGUAGE=ja LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The Go button's centre in the 1x design: the client area lies under the menu bar.
go_x=141 go_y=61

# Plays the states and keeps one picture of each: $1 the zoom shown, $2 a name, then the
# program's arguments.
pictures() {
    local n=$1 name=$2
    shift 2
    "$program" "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
    local main
    main=$(window_named 'ぽてまるｽﾛｯﾄ')
    sleep 0.8
    if [ "$name" = key ]; then
        xdotool windowfocus --sync "$main" key ctrl+equal
        sleep 0.5
    fi
    local width
    width=$(xwininfo -id "$main" | awk '/Width/{print $NF}')
    [ "$width" = $((166 * n)) ] || fail "$name: the window is $width wide, not $((166 * n))"
    local menu=$(($(xwininfo -id "$main" | awk '/Height/{print $NF}') / n - 81))
    xdotool mousemove --window "$main" 1 1
    sleep 0.3
    import -window "$main" "$work/$name-rest.png"
    xdotool mousemove --window "$main" $((go_x * n)) $(((go_y + menu) * n))
    sleep 0.3
    import -window "$main" "$work/$name-over.png"
    xdotool mousedown 1
    sleep 0.3
    import -window "$main" "$work/$name-down.png"
    # Let go outside the button: no game starts.
    xdotool mousemove --window "$main" 1 1 mouseup 1
    sleep 0.3
    xdotool key F1
    local about
    about=$(window_named 'プログラムについて')
    sleep 0.5
    import -window "$about" "$work/$name-about.png"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}

# $1 the 1x picture, $2 the 2x one: equal once the 1x one is blown up.
blown_up_equal() {
    convert "$1" -filter point -resize 200% "$work/blown.png"
    local base
    base=$(basename "$2" .png)
    if ! same_picture "$work/blown.png" "$2" "$out/$base"; then
        fail "$base: $differ pixels differ from the 1x picture blown up"
        return
    fi
    echo "ok: $base is the 1x picture blown up"
}

export HOME="$work/one" XDG_CONFIG_HOME="$work/one/config"
pictures 1 one
export HOME="$work/two" XDG_CONFIG_HOME="$work/two/config"
pictures 2 argument --zoom 2
# The remembered zoom: chosen by key in one run, in effect from the start of the next.
"$program" >"$work/game.log" 2>&1 &
game_pid=$!
main=$(window_named 'ぽてまるｽﾛｯﾄ')
sleep 0.5
xdotool windowfocus --sync "$main" key ctrl+equal
sleep 0.5
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
pictures 2 remembered
# Zoomed by key after a start at 1x, from a home of its own.
export HOME="$work/three" XDG_CONFIG_HOME="$work/three/config"
pictures 2 key

for start in argument remembered key; do
    for state in rest over down about; do
        blown_up_equal "$work/one-$state.png" "$work/$start-$state.png"
    done
done
[ "$failures" = 0 ]
