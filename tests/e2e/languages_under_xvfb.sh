#!/usr/bin/env bash
# Starts the real program on a private Xvfb display in each interface language and checks what
# the X server shows: the caption follows LANGUAGE over LANG, with Japanese for the C locale, and
# the About box opened from the menu carries its caption in the same language. Keeps pictures of
# both About boxes and main windows in OUTPUT_DIR.
# Usage: languages_under_xvfb.sh PROGRAM OUTPUT_DIR
set -euo pipefail
program=$1 out=$2
mkdir -p "$out"
. "$(dirname "$0")/../support/private_xvfb.sh"
unset LC_ALL LC_MESSAGES LANGUAGE
export XDG_RUNTIME_DIR="$work"

# The program's window whose _NET_WM_NAME is the given text, or nothing after a few seconds.
# (The UTF-8 name: the older WM_NAME follows the program's C library locale, which a test machine
# may not have installed for the language asked for. xprop prints a name as UTF-8 only in a UTF-8
# locale, and C.UTF-8 is the one every Debian has.)
find_window() {
    for _ in $(seq 200); do
        for id in $(xdotool search --pid "$game_pid" 2>/dev/null || true); do
            name=$(LC_ALL=C.UTF-8 xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null || true)
            [ "$name" = "_NET_WM_NAME = \"$1\"" ] && { echo "$id"; return; }
        done
        sleep 0.05
    done
}

# case: the environment, the main window's caption, the About box's caption, a picture's name
check() {
    local environment=$1 caption=$2 about=$3 picture=$4
    env $environment "$program" >"$work/game.log" 2>&1 &
    game_pid=$!
    window=$(find_window "$caption")
    [ -n "$window" ] || { echo "FAIL: with $environment no window named '$caption'"; for id in $(xdotool search --pid "$game_pid"); do LC_ALL=C.UTF-8 xprop -id "$id" _NET_WM_NAME; done; cat "$work/game.log"; exit 1; }
    if [ -n "$about" ]; then
        sleep 0.3
        import -window "$window" "$out/main-${picture#about-}.png"
        eval "$(xdotool getwindowgeometry --shell "$window")"
        # The menu bar is the window above its 81-row client area; its second item opens the box.
        xdotool mousemove $((X + 64)) $((Y + (HEIGHT - 81) / 2)) click 1
        dialog=$(find_window "$about")
        [ -n "$dialog" ] || { echo "FAIL: with $environment no About box named '$about'"; cat "$work/game.log"; exit 1; }
        sleep 0.3
        import -window "$dialog" "$out/$picture.png"
        xdotool key Escape
    fi
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
    echo "ok: $environment -> '$caption'"
}

check "LANG=ja_JP.UTF-8 LANGUAGE=en" "Potemaru Slot" "About" about-en
check "LANG=en_US.UTF-8 LANGUAGE=ja" "ぽてまるｽﾛｯﾄ" "プログラムについて" about-ja
check "LANG=en_GB.UTF-8" "Potemaru Slot" "" ""
check "LANG=C" "ぽてまるｽﾛｯﾄ" "" ""
check "LANG=fr_FR.UTF-8 LANGUAGE=fr:en" "Potemaru Slot" "" ""
