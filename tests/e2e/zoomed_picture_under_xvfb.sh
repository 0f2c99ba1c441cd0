#!/usr/bin/env bash
# A zoomed game shows its designed pictures blown up: the real program on a private Xvfb, once
# at 1x and at 2x three ways (started so on the command line, from the remembered setting, and
# zoomed by key after a start at 1x), read from the X server in the same states: at rest, the
# pointer over Go, Go held down, and the About box. In every 2x picture the reels, the stop
# buttons, the mascot and the About box's icon must equal their 1x pictures with each pixel made a
# 2x2 square (the texts are set in the font twice its size, and are not squares); and the three
# ways to 2x must give the same window, pixel for pixel.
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
    local menu=$(($(xwininfo -id "$main" | awk '/Height/{print $NF}') - 81 * n))
    echo "$menu" >"$work/$name-menu"
    xdotool mousemove --window "$main" 1 1
    sleep 0.3
    import -window "$main" "$work/$name-rest.png"
    xdotool mousemove --window "$main" $((go_x * n)) $((go_y * n + menu))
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

# $1 the 1x picture, $2 the 2x one, $3 a name, $4 the part at 1x as WxH+X+Y, $5 the same part
# at 2x: equal once the 1x part is blown up.
blown_up_equal() {
    convert "$1" -crop "$4" +repage -filter point -resize 200% "$work/blown.png"
    convert "$2" -crop "$5" +repage "$work/part.png"
    if ! same_picture "$work/blown.png" "$work/part.png" "$out/$3"; then
        fail "$3: $differ pixels differ from the 1x picture blown up"
        return
    fi
    echo "ok: $3 is the 1x picture blown up"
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

one=$(cat "$work/one-menu")
for start in argument remembered key; do
    two=$(cat "$work/$start-menu")
    for state in rest over down; do
        # The reels, their frames and the stop buttons; then the mascot.
        blown_up_equal "$work/one-$state.png" "$work/$start-$state.png" "$start-$state-reels" \
            "120x81+0+$one" "240x162+0+$two"
        blown_up_equal "$work/one-$state.png" "$work/$start-$state.png" "$start-$state-mascot" \
            "31x31+124+$((one + 10))" "62x62+248+$((two + 20))"
    done
    blown_up_equal "$work/one-about.png" "$work/$start-about.png" "$start-about-icon" "32x32+8+8" "64x64+16+16"
    if [ "$start" != argument ]; then
        for state in rest over down about; do
            if same_picture "$work/argument-$state.png" "$work/$start-$state.png" "$out/$start-$state-whole"; then
                echo "ok: $start-$state is the window started at 2x"
            else
                fail "$start-$state: $differ pixels differ from the window started at 2x"
            fi
        done
    fi
done
[ "$failures" = 0 ]
