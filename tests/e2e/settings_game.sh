# The game as the settings checks play it on the private Xvfb: started with a given environment,
# zoomed by key, stopped by SIGTERM. Sourced after tests/support/private_xvfb.sh, with $program
# set; the game's output is in $work/game.out and $work/game.err.

visible_window() {
    xdotool search --onlyvisible --name 'ぽてまるｽﾛｯﾄ' 2>/dev/null | head -1 || true
}

# Starts the game from folder $1 with the environment given after it, and waits for its window.
start_game() {
    local from=$1
    shift
    (cd "$from" && exec env "$@" "$program") >"$work/game.out" 2>"$work/game.err" &
    game_pid=$!
    for _ in $(seq 200); do [ -n "$(visible_window)" ] && return; sleep 0.05; done
    echo "FAIL: the game showed no window"; cat "$work/game.err"; exit 1
}

# Ctrl+= once a click on the window's middle (the reels, where a click does nothing) has made it
# the active one; the window must grow to the given width.
zoom_in_to() {
    local width=$1 window
    window=$(visible_window)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 3)) click 1
    sleep 0.2
    xdotool key ctrl+equal
    for _ in $(seq 100); do
        window=$(visible_window)
        if [ -n "$window" ]; then
            eval "$(xdotool getwindowgeometry --shell "$window")"
            [ "$WIDTH" = "$width" ] && return
        fi
        sleep 0.05
    done
    echo "FAIL: Ctrl+= did not zoom the window to $width wide"; exit 1
}

stop_game() {
    kill -TERM "$game_pid"
    wait "$game_pid" && status=0 || status=$?
    game_pid=""
    [ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat "$work/game.err"; exit 1; }
}

# The lines the game wrote about the setting.
said() { grep -c "^poteslot: the zoom is not remembered: " "$work/game.err" || true; }
