# Sourced by the end-to-end checks, after private_xvfb.sh: finding the game's windows on the X
# server by their captions.

# Waits for a window with exactly this caption and prints its id; fails the check (with the
# game's output, $work/game.log) when none comes.
window_named() {
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && break
        sleep 0.05
    done
    [ -n "$id" ] || { echo "FAIL: no window '$1'"; cat "$work/game.log" 2>/dev/null; exit 1; }
    echo "$id"
}

# Starts a real window manager (openbox) on the display and returns once it manages windows: it
# runs its startup command only then. Answering wmctrl comes earlier, and a window mapped in
# between is never shown. Sets $wm_pid, which private_xvfb.sh stops.
start_window_manager() {
    rm -f "$work/openbox-ready"
    openbox --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do [ -e "$work/openbox-ready" ] && return 0; sleep 0.05; done
    echo "FAIL: openbox did not start"
    cat "$work/openbox.log"
    exit 1
}
