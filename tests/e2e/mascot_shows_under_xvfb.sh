#!/usr/bin/env bash
# The mascot's shows reach the screen by themselves, with nobody at the machine: the real
# program at ZOOM on a private Xvfb, under openbox when asked, the pointer parked in the screen's
# far corner, a win and a near miss played by key. watch_mascot_box.py reads the mascot box from
# the X server through both shows and compares every frame with the sheets in ART_DIR. Keeps a
# picture no sheet holds in OUTPUT_DIR.
# Usage: mascot_shows_under_xvfb.sh PROGRAM ART_DIR OUTPUT_DIR ZOOM [wm]
set -euo pipefail
program=$1 art=$2 out=$3 n=$4 wm=${5:-}
mkdir -p "$out"
. "$(dirname "$0")/../support/private_xvfb.sh"
. "$(dirname "$0")/../support/windows.sh"
export LANGUAGE=ja LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" HOME="$work" XDG_CONFIG_HOME="$work/config"
[ "$wm" = wm ] && start_window_manager

"$program" --zoom "$n" >"$work/game.log" 2>&1 &
game_pid=$!
main=$(window_named 'ぽてまるｽﾛｯﾄ')
sleep 0.8
read -r width height < <(xdotool getdisplaygeometry)
xdotool mousemove $((width - 1)) $((height - 1))
# The keys go to the window that has the focus, wherever the pointer is.
if [ "$wm" = wm ]; then
    xdotool windowactivate --sync "$main"
else
    xdotool windowfocus --sync "$main"
fi
/usr/bin/python3 "$(dirname "$0")/watch_mascot_box.py" "$main" "$n" "$art" "$out"
