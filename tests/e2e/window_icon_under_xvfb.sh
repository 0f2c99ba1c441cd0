#!/usr/bin/env bash
# The icon a taskbar or a window switcher shows for the running game (_NET_WM_ICON, read with
# python3-xlib from a private Xvfb): both images of the main icon, pixel for pixel as ImageMagick
# reads them from the built icon file, its transparent background included.
# Usage: window_icon_under_xvfb.sh PROGRAM ICON_FILE
set -euo pipefail
program=$1 icon=$2
. "$(dirname "$0")/../support/private_xvfb.sh"
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work"

# The file's images in its own order: 32x32 first, then 16x16.
convert "$icon[0]" -depth 8 "rgba:$work/icon32.rgba"
convert "$icon[1]" -depth 8 "rgba:$work/icon16.rgba"

"$program" >"$work/game.log" 2>&1 &
game_pid=$!
window=
for _ in $(seq 200); do
    for id in $(xdotool search --pid "$game_pid" 2>/dev/null || true); do
        if xprop -id "$id" _NET_WM_ICON 2>/dev/null | grep -q 'CARDINAL'; then
            window=$id
            break 2
        fi
    done
    sleep 0.05
done
[ -n "$window" ] || { echo "FAIL: no window of the game has an icon"; cat "$work/game.log"; exit 1; }

/usr/bin/python3 - "$window" "$work" <<'PY'
import sys
from Xlib import X, display

d = display.Display()
window = d.create_resource_object('window', int(sys.argv[1]))
values = list(window.get_full_property(d.intern_atom('_NET_WM_ICON'), X.AnyPropertyType).value)
images, at = {}, 0
while at + 2 <= len(values):
    w, h = values[at], values[at + 1]
    images[(w, h)] = values[at + 2:at + 2 + w * h]
    at += 2 + w * h
print('images on the window:', sorted(images))
failed = False
for size in (32, 16):
    shown = images.get((size, size))
    if shown is None or len(shown) != size * size:
        print(f'FAIL: no whole {size}x{size} image')
        failed = True
        continue
    raw = open(f'{sys.argv[2]}/icon{size}.rgba', 'rb').read()
    wrong = 0
    for i, argb in enumerate(shown):
        r, g, b, a = raw[4 * i:4 * i + 4]
        # A transparent pixel's colour shows nowhere: only its alpha is compared.
        want = (a << 24 | r << 16 | g << 8 | b) if a else 0
        got = argb & 0xFFFFFFFF if argb >> 24 else 0
        wrong += got != want
    transparent = sum(1 for argb in shown if argb >> 24 == 0)
    print(f'{size}x{size}: {wrong} pixels differ from the file, {transparent} transparent')
    if wrong or not 0 < transparent < size * size:
        failed = True
sys.exit(1 if failed else 0)
PY
echo "PASS: the window shows both images of the icon, as the icon file holds them"
