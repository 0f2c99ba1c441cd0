#!/usr/bin/env bash
# The class a window manager, a dock or a class-based window rule reads from the game's window
# (WM_CLASS, a Latin-1 property): ASCII, and the class the desktop entry's StartupWMClass names,
# so the running game is matched to its entry and icon. Read by xprop from a private Xvfb.
# Usage: window_class_under_xvfb.sh PROGRAM DESKTOP_ENTRY
set -euo pipefail
program=$1 entry=$2
. "$(dirname "$0")/../support/private_xvfb.sh"
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work"

wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wanted" ] || { echo "FAIL: $entry has no StartupWMClass"; exit 1; }

"$program" >"$work/game.log" 2>&1 &
game_pid=$!
class=
for _ in $(seq 200); do
    for id in $(xdotool search --pid "$game_pid" 2>/dev/null || true); do
        # In the C locale xprop shows every byte outside ASCII as an escape, so the line is exact.
        class=$(LC_ALL=C xprop -id "$id" -notype WM_CLASS 2>/dev/null || true)
        [[ $class == 'WM_CLASS = '* ]] && break 2
        class=
    done
    sleep 0.05
done
[ -n "$class" ] || { echo "FAIL: no window with a WM_CLASS"; cat "$work/game.log"; exit 1; }
echo "$class"
expected="WM_CLASS = \"$(basename "$program")\", \"$wanted\""
[ "$class" = "$expected" ] || { echo "FAIL: expected $expected"; exit 1; }
LC_ALL=C grep -q '^[ -~]*$' <<<"$class" || { echo "FAIL: WM_CLASS is not ASCII"; exit 1; }
echo "PASS: the window's class is $wanted, as the desktop entry says"
