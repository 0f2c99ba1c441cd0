#!/usr/bin/env bash
# Starts the real program on a private Xvfb display, in each interface language, and plays it by
# keys as xdotool types them, reading the X server's pixels: the stop buttons' focus ring shows
# after Tab and never after clicks; a lone Alt or F10 highlights the menu's chosen item, Escape or
# F10 leaves, and Space there gives the keyboard back without quitting; a move to 終了 and Return,
# and Alt+Q, quit with status 0; Shift+G and Caps
# Lock start a game, and the keypad's End, Down and Page Down (its 1, 2, 3 without NumLock) stop
# the reels. Keeps pictures of the ring and of the menu's keyboard mode in OUTPUT_DIR.
# Usage: keys_under_xvfb.sh PROGRAM OUTPUT_DIR
set -euo pipefail
program=$1 out=$2
mkdir -p "$out"
. "$(dirname "$0")/../support/private_xvfb.sh"
export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start_game() { # $1: the interface language
    LANGUAGE=$1 "$program" >"$work/game.log" 2>&1 &
    game_pid=$!
    window=""
    for _ in $(seq 200); do
        window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.05
    done
    [ -n "$window" ] || { echo "FAIL: no window appeared"; cat "$work/game.log"; exit 1; }
    xdotool windowfocus --sync "$window"
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    menu=$((HEIGHT - 81))  # the menu bar's height: the client area is the bottom 81 rows
}
stop_game() {
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}
# What the screen shows of a part of the window: the menu bar, the stop buttons, the reels, the
# mascot, or the whole window.
shot() { # $1: part, $2: file
    local geometry
    case $1 in
    menu) geometry="166x${menu}+${X}+${Y}" ;;
    stops) geometry="105x29+$((X + 9))+$((Y + menu + 47))" ;;
    reels) geometry="106x34+$((X + 9))+$((Y + menu + 9))" ;;
    mascot) geometry="31x31+$((X + 124))+$((Y + menu + 10))" ;;
    window) geometry="166x${HEIGHT}+${X}+${Y}" ;;
    esac
    import -window root -crop "$geometry" +repage "$2"
}
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
key() { xdotool key "$@"; sleep 0.3; }
alive() { kill -0 "$game_pid" 2>/dev/null; }
ends_with_status_0() { # $1: what ended it
    for _ in $(seq 100); do alive || break; sleep 0.05; done
    if alive; then fail "$1 did not end the program"; stop_game; return; fi
    local status=0
    wait "$game_pid" || status=$?
    game_pid=""
    [ "$status" = 0 ] || fail "$1 ended the program with status $status"
}
spins() { # the reels move
    shot reels "$work/reels-a.png"
    sleep 0.1
    shot reels "$work/reels-b.png"
    ! same "$work/reels-a.png" "$work/reels-b.png"
}
settles() { # the reels stop moving within a few seconds
    for _ in $(seq 20); do
        shot reels "$work/reels-a.png"
        sleep 0.2
        shot reels "$work/reels-b.png"
        same "$work/reels-a.png" "$work/reels-b.png" && return 0
        sleep 0.2
    done
    return 1
}

for language in ja en; do
    # The focus ring: none after clicks on a stop button and over the menu, then one after Tab.
    start_game $language
    shot stops "$work/stops-rest.png"
    shot menu "$work/menu-rest.png"
    xdotool mousemove $((X + 61)) $((Y + menu + 61)) click 1
    xdotool mousemove $((X + 97)) $((Y + menu + 61)) click 1
    xdotool mousemove $((X + 20)) $((Y + menu / 2))
    sleep 0.3
    shot stops "$work/stops-clicked.png"
    shot menu "$work/menu-hovered.png"
    same "$work/stops-rest.png" "$work/stops-clicked.png" || fail "$language: a focus ring after clicks alone"
    same "$work/menu-rest.png" "$work/menu-hovered.png" || fail "$language: the menu changed under the pointer"
    xdotool mousemove $((X + 141)) $((Y + menu + 20))
    key Tab
    shot stops "$work/stops-tab.png"
    shot window "$out/keys-focus-ring-$language.png"
    same "$work/stops-rest.png" "$work/stops-tab.png" && fail "$language: no focus ring after Tab"

    # A lone Alt, then F10: the chosen item shows, Escape or F10 leaves; Space lets go.
    for way in alt F10; do
        key $way
        shot menu "$work/menu-$way.png"
        if [ $way = alt ]; then shot window "$out/keys-menu-$language.png"; fi
        same "$work/menu-rest.png" "$work/menu-$way.png" && fail "$language: nothing shows after $way"
        if [ $way = alt ]; then key Escape; else key F10; fi
        shot menu "$work/menu-back.png"
        same "$work/menu-rest.png" "$work/menu-back.png" || fail "$language: the menu did not give the keyboard back after $way"
        key $way
        key space
        alive || { fail "$language: Space after $way quit the game"; break; }
        shot menu "$work/menu-space.png"
        same "$work/menu-rest.png" "$work/menu-space.png" || fail "$language: Space after $way did not give the keyboard back"
    done
    # Mid-spin too: Alt and Space neither quit nor keep the menu.
    if alive; then
        key g
        key alt
        key space
        alive || fail "$language: Space after Alt quit a spinning game"
    fi
    stop_game

    # F10, a move back to 終了, the first item, and Return choose it; Alt+Q is its access key.
    start_game $language
    key F10
    key Right
    key Left
    xdotool key Return
    ends_with_status_0 "$language: F10, Right, Left and Return"
    start_game $language
    xdotool key alt+q
    ends_with_status_0 "$language: Alt+Q"
done

# Shift+G and Caps Lock start a game as G does; the keypad without NumLock stops the reels.
start_game ja
for way in shift+g Caps_Lock+g Caps_Lock+shift+g; do
    case $way in
    Caps_Lock+g) key Caps_Lock; key g; key Caps_Lock ;;
    Caps_Lock+shift+g) key Caps_Lock; key shift+g; key Caps_Lock ;;
    *) key $way ;;
    esac
    if ! spins; then
        fail "$way did not start a game"
        continue
    fi
    key KP_End
    key KP_Down
    key KP_Next
    settles || fail "after $way the keypad's End, Down and Page Down did not stop the reels"
done
stop_game

[ "$failures" = 0 ] || { echo "e2e keys: $failures failed"; exit 1; }
echo "e2e keys: all passed"
