#!/usr/bin/env bash
# On X, a spin tick's reels go to the X server straight, enlarged there at a zoom, past Qt's own
# picture of the window, which then lags behind. Whatever uncovers the window must show the reels
# as they stand, never that older picture: the real program at ZOOM (1 unless given) on a private
# Xvfb, a game played by key to its end, then the window covered whole by another and uncovered,
# and the About box opened over it and closed. The reels and the mascot are read from the X
# server before and after; they must not change. Keeps the pictures that differ in OUTPUT_DIR.
# Usage: reels_after_expose_under_xvfb.sh PROGRAM OUTPUT_DIR [ZOOM]
set -euo pipefail
program=$1 out=$2 n=${3:-1}
mkdir -p "$out"
. "$(dirname "$0")/../support/private_xvfb.sh"
. "$(dirname "$0")/../support/windows.sh"
. "$(dirname "$0")/../support/pictures.sh"
export LANGUAGE=ja LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" HOME="$work" XDG_CONFIG_HOME="$work/config"
failures=0

"$program" --zoom "$n" >"$work/game.log" 2>&1 &
game_pid=$!
main=$(window_named 'ぽてまるｽﾛｯﾄ')
sleep 0.8
menu=$(($(xwininfo -id "$main" | awk '/Height/{print $NF}') / n - 81))
# The reels and the mascot box in the 1x design, below the menu bar: what a tick draws.
reels="$((146 * n))x$((34 * n))+$((9 * n))+$(((9 + menu) * n))"

# A game to its end: every tick since "Go" drawn by the server alone. Any win or near-miss
# show is over before the pictures are taken.
xdotool windowfocus --sync "$main" key g
sleep 1
xdotool key 1 sleep 0.3 key 2 sleep 0.3 key 3
sleep 3
xdotool mousemove --window "$main" 1 1
sleep 0.3
import -window "$main" -crop "$reels" +repage "$work/played.png"

# $1 what uncovered the window.
same_as_played() {
    sleep 0.5
    import -window "$main" -crop "$reels" +repage "$work/$1.png"
    if ! same_picture "$work/played.png" "$work/$1.png" "$out/expose-${n}x-$1"; then
        echo "FAIL: after $1, $differ pixels of the reels differ from the game as played"
        failures=$((failures + 1))
        return
    fi
    echo "ok: after $1 the reels are as played"
}

# Covered whole by a window of another program, then uncovered.
/usr/bin/python3 - <<'PY'
import time
from Xlib import display
d = display.Display()
s = d.screen()
cover = s.root.create_window(0, 0, s.width_in_pixels, s.height_in_pixels, 0, s.root_depth,
                             background_pixel=s.black_pixel, override_redirect=True)
cover.map()
d.sync()
time.sleep(0.5)
cover.destroy()
d.sync()
PY
same_as_played uncovered

# The About box over the reels, then closed.
xdotool key F1
about=$(window_named 'プログラムについて')
sleep 0.5
xdotool windowfocus --sync "$about" key Escape
sleep 0.3
xdotool search --onlyvisible --name 'プログラムについて' >/dev/null 2>&1 && echo "FAIL: the About box stayed open" && failures=$((failures + 1))
same_as_played about-closed
[ "$failures" = 0 ]
