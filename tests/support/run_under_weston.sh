#!/usr/bin/env bash
# Runs a command as a native Wayland client of its own headless weston (pixman renderer, no GPU),
# on a private socket and runtime folder, and stops that weston by its own id afterwards.
# Extra weston options go before a "--":  run_under_weston.sh [WESTON_OPTION...] -- COMMAND [ARG...]
# or without options:                     run_under_weston.sh COMMAND [ARG...]
set -euo pipefail
weston_args=()
if [[ " $* " == *" -- "* ]]; then
    while [ "$1" != -- ]; do weston_args+=("$1"); shift; done
    shift
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=""
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

socket=poteslot-wayland-$$
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --socket="$socket" \
    --width=640 --height=480 --idle-time=0 "${weston_args[@]}" >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.05
done
if [ ! -S "$runtime/$socket" ]; then
    echo "weston did not start:"
    cat "$runtime/weston.log"
    exit 1
fi

# A settings folder of the command's own: no game it starts reads the player's remembered zoom.
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME=$runtime/config
unset DISPLAY
"$@" 2>&1 | tee "$runtime/client.log" && status=0 || status=$?
# Qt 6.4's Wayland client can release one of its Wayland objects twice when two of its threads
# reach it at once (mended in later Qt releases); libwayland then aborts on this line. That one
# crash, and only once, is not taken as the command's answer.
if [ "$status" != 0 ] && grep -q "wl_proxy_unref: Assertion .proxy->refcount > 0' failed" "$runtime/client.log"; then
    echo "--- Qt's Wayland client aborted in that race of its own threads; running the command once more"
    "$@" && status=0 || status=$?
fi
[ "$status" = 0 ] || { echo "--- weston's log"; cat "$runtime/weston.log"; }
exit "$status"
