#!/usr/bin/env bash
# Start-up to first frame where no session bus can be reached and HOME is unusable, as under a
# bare service manager or a stripped-down login: the program against BL-Qt, on a private Xvfb
# display, then a count of the processes the runs left behind (a session bus started for them
# would show up here), also with a usable HOME; last, the program's start-up with a session bus
# there, the normal time to compare with. Prints key=value lines like the other probes.
# Usage: startup_no_bus.sh [BENCH_BIN_DIR]   (default: build/bench)
# NOBUS_RUNS and NOBUS_WARMUP (7 and 2) set the timed and untimed runs without a bus; a planted
# fault (BENCH_FAULT) reaches the programs.
set -euo pipefail
bin=${1:-$(dirname "$0")/../build/bench}
for probe in bench_startup bench_app bench_bl_qt; do
    [ -x "$bin/$probe" ] || { echo "missing $bin/$probe: build the default preset first" >&2; exit 2; }
done
mark="startup-no-bus-$$-$RANDOM"
. "$(dirname "$0")/../tests/support/private_xvfb.sh"
mkdir -m 700 "$work/runtime"

# Nothing but what a program needs to find its display: no bus address, no bus socket in the
# runtime directory. The mark finds whatever the runs left running.
run_without_bus() { # PREFIX HOME RUNS WARMUP LABEL=PROGRAM...
    local prefix=$1 home=$2 runs=$3 warmup=$4
    shift 4
    env -i PATH=/usr/bin:/bin DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb \
        HOME="$home" XDG_RUNTIME_DIR="$work/runtime" STARTUP_NO_BUS_MARK="$mark-$prefix" ${BENCH_FAULT:+BENCH_FAULT=$BENCH_FAULT} \
        timeout 300 "$bin/bench_startup" --runs "$runs" --warmup "$warmup" "$@" | sed "s/^/${prefix}_/"
    sleep 0.5  # a bus launcher detaches; give it the moment it takes
    local left=() environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "STARTUP_NO_BUS_MARK=$mark-$prefix"; then
            left+=("$pid")
        fi
    done
    echo "${prefix}_processes_left=${#left[@]}"
    for pid in "${left[@]}"; do
        echo "left behind: $pid $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)" >&2
        kill "$pid" 2>/dev/null || true
    done
}

# HOME missing: the figures. BL-Qt runs apart, once: the bus it tries to start for itself takes
# seconds and would share the two cores with the program's timed runs. Then a usable HOME, where a
# bus started for a program stays running for the display after the program has gone: only what
# is left behind counts there.
run_without_bus nobus /nonexistent "${NOBUS_RUNS:-7}" "${NOBUS_WARMUP:-2}" app="$bin/bench_app"
run_without_bus nobus_qt /nonexistent 1 0 blqt="$bin/bench_bl_qt" | grep -v processes_left
mkdir "$work/home"
run_without_bus nobus_home_app "$work/home" 1 0 app="$bin/bench_app" | grep processes_left
run_without_bus nobus_home_blqt "$work/home" 1 0 blqt="$bin/bench_bl_qt" | grep processes_left

# The same start-up where a session bus is there, as on a desktop: the normal time that the one
# without a bus is held to, taken in the same minute on the same display, with as many runs and
# as many untimed ones first, so that like is compared with like.
home_with_bus="$work/home-with-bus"
mkdir "$home_with_bus"
DISPLAY=":$(cat "$work/display")" HOME="$home_with_bus" XDG_RUNTIME_DIR="$work/runtime" BIN="$bin" \
    RUNS="${NOBUS_RUNS:-7}" WARMUP="${NOBUS_WARMUP:-2}" \
    dbus-run-session -- sh -c 'exec env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
        HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
        timeout 300 "$BIN/bench_startup" --runs "$RUNS" --warmup "$WARMUP" app="$BIN/bench_app"' | sed "s/^/withbus_/"
