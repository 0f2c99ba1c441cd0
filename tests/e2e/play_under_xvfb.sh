#!/usr/bin/env bash
# Starts the real program on a private Xvfb display, plays it with the mouse (xdotool) and checks
# the screen: the window appears with its caption, a game settles on a line of real symbols, an
# instant stop of all three reels wins, and "終了" ends the program with status 0. With a ZOOM of
# 2 to 4 the program starts at that zoom from its remembered setting, every position is that many
# times larger and every reel must show its symbol as squares of ZOOM x ZOOM pixels; then Ctrl+=
# zooms in once more while the game runs.
# Usage: play_under_xvfb.sh PROGRAM REEL_STRIP_BMP OUTPUT_DIR [ZOOM]
set -euo pipefail
program=$1 strip=$2 out=$3 zoom=${4:-1}
mkdir -p "$out"
. "$(dirname "$0")/../support/private_xvfb.sh"
# The checks below read the Japanese caption, matched as UTF-8 text, also from a shell that set
# no locale.
export LANGUAGE=ja LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR="$work"
# A configuration folder of its own: the player's remembered zoom must not leak into the check.
export XDG_CONFIG_HOME="$work/config"
if [ "$zoom" != 1 ]; then
    mkdir -p "$XDG_CONFIG_HOME/PoteSlot"
    printf '[General]\nzoom=%s\n' "$zoom" >"$XDG_CONFIG_HOME/PoteSlot/PoteSlot.ini"
fi

start_game() {
    "$program" >"$work/game.log" 2>&1 &
    game_pid=$!
    window=""
    for _ in $(seq 200); do
        window=$(xdotool search --onlyvisible --name 'ぽてまるｽﾛｯﾄ' 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.05
    done
    [ -n "$window" ] || { echo "FAIL: no window appeared"; cat "$work/game.log"; exit 1; }
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The client area is the bottom 81 rows of the window (times the zoom), below the menu bar.
    [ "$WIDTH" = $((166 * zoom)) ] || { echo "FAIL: window is $WIDTH wide at zoom $zoom"; exit 1; }
    cx=$X
    cy=$((Y + HEIGHT - 81 * zoom))
}
stop_game() {
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}
at() { echo "mousemove $((cx + $1 * zoom)) $((cy + $2 * zoom))"; }

start_game
title=$(xdotool getwindowname "$window")
[ "$title" = "ぽてまるｽﾛｯﾄ" ] || { echo "FAIL: caption is '$title'"; exit 1; }

shot() { import -window root -crop "$((166 * zoom))x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"; }
reel_cell() { # reel 1..3 -> crop of the screen
    local left=$((10 + ($1 - 1) * 36))
    import -window root -crop "$((32 * zoom))x$((32 * zoom))+$((cx + left * zoom))+$((cy + 10 * zoom))" +repage "$work/reel$1.png"
}
symbol_of_reel() { # prints the strip offset of the symbol the reel shows, or "none"
    reel_cell "$1"
    for offset in 0 32 64 96; do
        # -scale by a whole factor repeats each pixel: the squares the zoomed window must show.
        convert "$strip" -crop "32x32+0+$offset" +repage -scale "$((100 * zoom))%" "$work/cell$offset.png"
        diff=$(compare -metric AE "$work/reel$1.png" "$work/cell$offset.png" null: 2>&1 || true)
        [ "$diff" = 0 ] && { echo "$offset"; return; }
    done
    echo none
}

shot rest
for i in 1 2 3; do
    [ "$(symbol_of_reel $i)" = 0 ] || { echo "FAIL: reel $i does not show the standing mascot at rest"; exit 1; }
done

# "Go" and the three stops in one burst, within the first few ticks: every reel starts from the
# standing mascot and has not yet left its band, so all three rest on the same symbol, a win.
# Reel 3 leaves the band first, so it is stopped first. A machine too busy to deliver four clicks
# within about 200 ms gets a fresh start.
won=no
for attempt in 1 2 3; do
    xdotool $(at 141 61) click 1 $(at 97 61) click 1 $(at 61 61) click 1 $(at 25 61) click 1
    sleep 1.5
    a=$(symbol_of_reel 1) b=$(symbol_of_reel 2) c=$(symbol_of_reel 3)
    if [ "$a" != none ] && [ "$a" = "$b" ] && [ "$b" = "$c" ]; then won=yes; break; fi
    echo "attempt $attempt: no line of three ($a $b $c), starting afresh"
    stop_game
    start_game
done
[ $won = yes ] || { echo "FAIL: no line of three after instant stops"; exit 1; }
sleep 0.5
shot win
echo "won on symbol $a"

# A game with stops spread out in time.
xdotool $(at 141 61) click 1
sleep 1.2
xdotool $(at 25 61) click 1
sleep 0.35
xdotool $(at 61 61) click 1
sleep 0.45
xdotool $(at 97 61) click 1
sleep 1.5
shot played
for i in 1 2 3; do
    s=$(symbol_of_reel $i)
    [ "$s" != none ] || { echo "FAIL: reel $i did not settle on a symbol"; exit 1; }
    echo "reel $i rests on symbol $s"
done

if [ "$zoom" -lt 4 ]; then
    # Zoom in by key in the middle of a spin: the window grows at once and the game runs on.
    xdotool $(at 141 61) click 1
    sleep 0.3
    xdotool key ctrl+equal
    sleep 0.5
    window=$(xdotool search --onlyvisible --name 'ぽてまるｽﾛｯﾄ' 2>/dev/null | head -1 || true)
    zoom=$((zoom + 1))
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" = $((166 * zoom)) ] || { echo "FAIL: Ctrl+= left the window $WIDTH wide"; exit 1; }
    cx=$X
    cy=$((Y + HEIGHT - 81 * zoom))
    xdotool $(at 25 61) click 1 $(at 61 61) click 1 $(at 97 61) click 1
    sleep 1.5
    shot "zoomed-in-$zoom"
    for i in 1 2 3; do
        [ "$(symbol_of_reel $i)" != none ] || { echo "FAIL: after Ctrl+= reel $i did not settle on a symbol"; exit 1; }
    done
    echo "zoomed in to $zoom by key mid-game; the game ended on a line of symbols"
fi

# "終了" is the first item of the menu bar.
xdotool mousemove $((X + 18 * zoom)) $((Y + 10 * zoom)) click 1
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$game_pid" 2>/dev/null; then echo "FAIL: 終了 did not end the program"; exit 1; fi
wait "$game_pid" && status=0 || status=$?
game_pid=""
[ "$status" = 0 ] || { echo "FAIL: exit status $status"; exit 1; }

# The zoom chosen by key is remembered: a new start comes up at it (start_game checks the width).
start_game
echo "restarted at zoom $zoom"
stop_game
echo "e2e: 1 passed, 0 failed"
