#!/usr/bin/env bash
# A test of the benchmark suite itself: plants one fault (BENCH_FAULT, see bench/ProbeSupport.h)
# in short probe runs and checks that every check meant to catch it says "no" in the table. The
# faults are far larger than anything timing could hide (a tick that never arrives, three ticks in
# one period, a period a millisecond long, ticks 10-20 ms late, 4 ms of the GUI thread's before
# every frame, several times a tick's work more in every tick, 100 ms more start-up, 24 MiB more
# memory, a bus started, 256 bytes lost every game), so the verdicts cannot flip. loadlate is the
# late fault beside 2 x nproc busy threads, for the rows taken under load.
#   check-fault.sh skip|burst|drift|late|loadlate|guilate|busy|restless|slowstart|bloat|bus|leak BENCH_BIN_DIR
set -euo pipefail
fault=$1
bin=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/support/private_xvfb.sh"  # $work and a private X server for the windows, as bench.sh has
export XDG_RUNTIME_DIR=$work
out=$work/r/idle
mkdir -p "$out" "$work/r/load"
short=(--ticks 60 --cpu-from 5 --cpu-ticks 20)
load_pid=""
stop_more() { [ -n "$load_pid" ] && kill "$load_pid" 2>/dev/null || true; }

on_x() { # COMMAND...: runs it as a client of that server
    QT_QPA_PLATFORM=xcb "$@"
}

# Spinning on the X server at 1x, watched from outside as bench.sh does.
spin_on_x() { # WHICH (app|ui) FAULT [DIR]
    local dir=${3:-$out}
    on_x /usr/bin/python3 "$here/frame_pacing.py" watch --title "fault-$1" \
        --out "$dir/server_$1.z1.raw" --timeout 60 2>/dev/null &
    local watcher=$!
    on_x env BENCH_FAULT="$2" "$bin/bench_spin" "$1" "${short[@]}" --title "fault-$1" --settle-ms 1000 >"$dir/$1.z1.txt"
    wait "$watcher"
    /usr/bin/python3 "$here/frame_pacing.py" figures "$dir/server_$1.z1.raw" --frames 60 \
        --grid-start "$(sed -n 's/^grid_start_ns=//p' "$dir/$1.z1.txt")" >"$dir/server_$1.z1.txt"
}

# Instructions per tick under callgrind on the X server, as bench.sh counts them, into ir.txt.
count_instructions() { # FAULT, planted in the program's ticks only
    echo "fault=$1"
    BENCH_FAULT=$1 "$here/count-instructions.sh" app 1 "$bin" "$work"
    BENCH_FAULT="" "$here/count-instructions.sh" ui 1 "$bin" "$work"
}

case $fault in
skip | burst)
    spin_on_x app "$fault"
    spin_on_x ui ""
    BENCH_FAULT=$fault "$bin/bench_timer" service "${short[@]}" >"$out/service.txt"
    "$bin/bench_timer" floor "${short[@]}" >"$out/floor.txt"
    ;;
drift)
    spin_on_x app drift
    spin_on_x ui ""
    BENCH_FAULT=drift "$bin/bench_timer" service "${short[@]}" >"$out/service.txt"
    "$bin/bench_timer" floor "${short[@]}" >"$out/floor.txt"
    ;;
late | guilate)
    spin_on_x app "$fault"
    spin_on_x ui ""
    "$bin/bench_timer" floor "${short[@]}" >"$out/floor.txt"
    ;;
loadlate)
    "$bin/bench_load" "$((2 * $(nproc)))" &
    load_pid=$!
    spin_on_x app late "$work/r/load"
    spin_on_x ui "" "$work/r/load"
    "$bin/bench_timer" floor "${short[@]}" >"$work/r/load/floor.txt"
    kill "$load_pid"
    wait "$load_pid" 2>/dev/null || true
    load_pid=""
    ;;
busy)
    spin_on_x app busy
    spin_on_x ui ""
    if ! command -v valgrind >/dev/null; then
        echo "no valgrind: the instruction count is not checked" >&2
    elif grep -q __asan_init "$bin/bench_spin"; then
        echo "a sanitizer build does not run under valgrind: the instruction count is not checked" >&2
    else
        count_instructions busy >"$work/r/ir.txt"
    fi
    ;;
restless)
    on_x env BENCH_FAULT=restless "$bin/bench_app" --rest 2 >"$out/rest_app.txt"
    on_x "$bin/bench_bl_qt" --rest 2 >"$out/rest_qt.txt"
    ;;
slowstart | bloat)
    on_x env BENCH_FAULT="$fault" "$bin/bench_startup" --runs 3 --warmup 1 \
        app="$bin/bench_app" blqt="$bin/bench_bl_qt" >"$out/startup.txt"
    ;;
bus)
    # What the fault plants is Qt asking libdbus to start a bus: without dbus-launch (dbus-x11)
    # nothing is started and nothing is slow, so there is no fault to see.
    if ! command -v dbus-launch >/dev/null; then
        echo "skipped: dbus-launch not installed (dbus-x11), so the unguarded start-up starts no bus" >&2
        exit 77
    fi
    BENCH_FAULT=bus NOBUS_RUNS=1 NOBUS_WARMUP=0 "$here/startup_no_bus.sh" "$bin" >"$work/r/nobus.txt"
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
    echo "usage: check-fault.sh skip|burst|drift|late|loadlate|guilate|busy|restless|slowstart|bloat|bus|leak BENCH_BIN_DIR" >&2
    exit 2
    ;;
esac

"$bin/bench_report" "$work/r" >"$work/table.md"
planted=$fault
[ "$fault" = loadlate ] && planted=late
grep -q "Planted fault \`$planted\`" "$work/table.md" || { echo "the table does not name the planted fault" >&2; exit 1; }

# Each row that the fault must fail, as the start of the row and, for a row shown against two
# baselines, the baseline.
case $fault in
# A skipped frame is an interval of two periods: the tail of the interval's deviation, where the
# late fault's scatter could hide in a busy machine's noise.
skip) rows=("Missed frames at the server | idle 1×" "Missed frames where drawn | idle 1×"
            "Deadlines with no tick | idle 1×" "Frame interval deviation at the server p99 | idle 1×"
            "Bare service deadlines with no tick | idle") ;;
burst) rows=("Doubled frames at the server | idle 1×" "Doubled frames where drawn | idle 1×"
             "Catch-up ticks (two in one period) | idle 1×") ;;
drift) rows=("Drift (slope × 1000 ticks) | idle 1×" "Bare service drift (slope × 1000 ticks) | idle") ;;
late) rows=("Tick lateness behind the grid p50 | idle 1×@(BL-floor)" "Tick lateness behind the grid p99 | idle 1×@(BL-floor)"
            "Frame interval deviation at the server p50 | idle 1×" "Deadline to the server p50 | idle 1×"
            "Deadline to repaint end p50 | idle 1×") ;;
loadlate) rows=("Tick lateness behind the grid p50 | load 1×@(BL-floor)"
                "Tick lateness behind the grid p99 | load 1×@(BL-floor)"
                "Deadline to the server p50 | load 1×" "Deadline to repaint end p50 | load 1×") ;;
# The timer on time, the GUI thread late: only the rows read from the deadline to the frame see it.
guilate) rows=("Deadline to repaint end p50 | idle 1×" "Deadline to the server p50 | idle 1×") ;;
busy) rows=("CPU over 10 s spinning (Xvfb) | idle 1×")
      [ -s "$work/r/ir.txt" ] && rows+=("Instructions per tick (xcb, whole process, callgrind) | any 1×") ;;
restless) rows=("CPU over 10 s at rest | idle" "Timer-thread wake-ups over 10 s at rest | idle") ;;
slowstart) rows=("Start-up to first frame (Xvfb, warm, median of its runs) | idle") ;;
bloat) rows=("Peak RSS at first frame | idle") ;;
bus) rows=("Start-up with no session bus (Xvfb, HOME missing) | idle"
           "Processes left by a start-up with no session bus | idle") ;;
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
