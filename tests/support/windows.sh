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
