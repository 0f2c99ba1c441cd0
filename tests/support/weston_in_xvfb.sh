# Sourced by the end-to-end checks that play the game as a native Wayland client with real
# pointer input: a private weston on its X11 back end (pixman renderer) inside a private Xvfb.
# weston's headless back end has no input devices; this one turns the X pointer that xdotool moves
# over its window into its own seat's pointer events. Set XVFB_SCREEN (larger than the output, so
# the pointer can leave it) and WESTON_OUTPUT (WIDTHxHEIGHT) first.
# Gives: $x_display (the X server, for xdotool; DISPLAY itself is unset, so the game sees no X
# display), $socket (the Wayland socket in $work, which is XDG_RUNTIME_DIR), $weston_pid, and
# fail (ends the check with its reason and the last words of the game, $work/game.log, and of
# weston), screenshot, green_area.
. "$(dirname "${BASH_SOURCE[0]}")/private_xvfb.sh"
x_display=$DISPLAY
unset DISPLAY
export XDG_RUNTIME_DIR="$work"  # where weston makes its socket, and the game looks for it
fail() {
    echo "FAIL: $*"
    echo "--- game"; tail -40 "$work/game.log" 2>/dev/null || true
    echo "--- weston"; tail -20 "$work/weston.log" 2>/dev/null || true
    exit 1
}

cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff404040
INI
socket=poteslot-e2e-$$
# --debug lets weston-screenshooter take pictures.
DISPLAY=$x_display weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman \
    --width="${WESTON_OUTPUT%x*}" --height="${WESTON_OUTPUT#*x}" --socket="$socket" --debug >"$work/weston.log" 2>&1 &
weston_pid=$!
wm_pid=$weston_pid  # the compositor is this display's window manager: stopped with the rest
for _ in $(seq 200); do [ -S "$work/$socket" ] && break; sleep 0.05; done
[ -S "$work/$socket" ] || fail "weston did not start"

screenshot() { # $1: file to write; a picture of weston's whole output
    (cd "$work" && WAYLAND_DISPLAY=$socket weston-screenshooter) || fail "no screenshot"
    mv "$(ls -t "$work"/wayland-screenshot-*.png | head -1)" "$1"
}
green_area() { # prints "WIDTHxHEIGHT LEFT TOP" of the window's green client area in a screenshot
    convert "$1" -fill black +opaque "#008000" -trim -format "%wx%h %X %Y\n" info: 2>/dev/null | tr -d +
}
