#!/usr/bin/env bash
# A private Xvfb display, the one way every check and benchmark starts one.
#
# Sourced: a scratch folder ($work) and the display ($DISPLAY), both gone when the script ends,
# a settings folder in it (XDG_CONFIG_HOME) so that no game started reads the player's own,
# with the game ($game_pid) and a window manager ($wm_pid) if the script started them; $xvfb_pid
# is the server. Run: the command given, on that display, with its exit status.
#   . tests/support/private_xvfb.sh
#   tests/support/private_xvfb.sh COMMAND [ARG...]
# XVFB_SCREEN sets the screen (640x480x24 unless given); XVFB_EXTENSIONS_OFF names an extension the
# server goes without (RENDER, say). A caller with more to stop defines
# stop_more, which runs first. Without Xvfb the caller is skipped (status 77, CTest's skip code).
command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb not installed"; exit 77; }
work=$(mktemp -d)
chmod 700 "$work"
cleanup() {
    if declare -F stop_more >/dev/null; then stop_more; fi
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# -noreset: by default the server resets when its last client leaves, and a client that connects
# during the reset is turned away (a window manager started just after a quick probe, say).
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 "${XVFB_SCREEN:-640x480x24}" -nolisten tcp -noreset ${XVFB_EXTENSIONS_OFF:+-extension "$XVFB_EXTENSIONS_OFF"} >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 5>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    "$@" && status=0 || status=$?
    exit "$status"
fi
