#!/usr/bin/env bash
# A test of the benchmark suite itself: plants one fault (BENCH_FAULT) in short probe runs and
# checks that every check meant to catch it says "no" in the table. The faults are far larger
# than anything timing could hide (a tick that never arrives, three ticks in one period, a
# period a millisecond long, 256 bytes lost every game), so the verdicts cannot flip.
#   check-fault.sh skip|burst|drift|leak BENCH_BIN_DIR
set -euo pipefail
fault=$1
bin=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work
mkdir -p "$work/r/idle"
short=(--ticks 60 --cpu-from 5 --cpu-ticks 20)

# Spinning on a private X server, watched from outside as bench.sh does.
spin_on_x() { # WHICH (app|ui) FAULT
    if [ -z "$xvfb_pid" ]; then
        exec 5>"$work/display"
        Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    fi
    local out=$work/r/idle
    DISPLAY=":$(cat "$work/display")" /usr/bin/python3 "$here/frame_pacing.py" watch --title "fault-$1" \
        --out "$out/server_$1.raw" --timeout 60 2>/dev/null &
    local watcher=$!
    DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb BENCH_FAULT=$2 \
        "$bin/bench_spin" "$1" "${short[@]}" --title "fault-$1" --settle-ms 1000 >"$out/$1.txt"
    wait "$watcher"
    /usr/bin/python3 "$here/frame_pacing.py" figures "$out/server_$1.raw" --frames 60 \
        --grid-start "$(sed -n 's/^grid_start_ns=//p' "$out/$1.txt")" >"$out/server_$1.txt"
}

case $fault in
skip | burst)
    spin_on_x app "$fault"
    BENCH_FAULT=$fault "$bin/bench_timer" service "${short[@]}" >"$work/r/idle/service.txt"
    ;;
drift)
    spin_on_x app drift
    spin_on_x ui ""
    BENCH_FAULT=drift "$bin/bench_timer" service "${short[@]}" >"$work/r/idle/service.txt"
    "$bin/bench_timer" sleep "${short[@]}" >"$work/r/idle/sleep.txt"
    ;;
leak)
    # Under the sanitizers the leak checker would end the probe over the very leak it plants.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" BENCH_FAULT=leak QT_QPA_PLATFORM=offscreen \
        "$bin/bench_growth" --games 2000 >"$work/r/growth.txt"
    if grep -qx "heap_end_b=0" "$work/r/growth.txt"; then
        echo "the sanitizers' allocator keeps no heap figures: nothing to check here" >&2
        exit 77
    fi
    ;;
*)
    echo "usage: check-fault.sh skip|burst|drift|leak BENCH_BIN_DIR" >&2
    exit 2
    ;;
esac

"$bin/bench_report" "$work/r" >"$work/table.md"
grep -q "Planted fault \`$fault\`" "$work/table.md" || { echo "the table does not name the planted fault" >&2; exit 1; }

# Each row that the fault must fail, as the start of the row and, for a row shown against two
# baselines, the baseline.
case $fault in
skip) rows=("Missed frames at the server | idle" "Missed frames where drawn | idle" "Deadlines with no tick | idle") ;;
burst) rows=("Doubled frames at the server | idle" "Doubled frames where drawn | idle"
             "Catch-up ticks (two in one period) | idle") ;;
drift) rows=("Drift (slope × 1000 ticks) | idle@(BL-UI)" "Drift (slope × 1000 ticks) | idle@(BL-sleep)"
             "Bare service drift (slope × 1000 ticks) | idle") ;;
leak) rows=("Heap growth per game") ;;
esac
status=0
for r in "${rows[@]}"; do
    start=${r%%@*}
    baseline=""
    [[ "$r" == *@* ]] && baseline=${r#*@}
    line=$(grep -F "| $start" "$work/table.md" | grep -F -- "$baseline" || true)
    if [ -z "$line" ]; then
        echo "FAIL: no row \"$r\"" >&2
        status=1
    elif [[ "$line" != *"| **no** |" ]]; then
        echo "FAIL: the planted $fault fault passes: $line" >&2
        status=1
    else
        echo "caught: $line"
    fi
done
exit $status
