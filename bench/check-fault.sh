#!/usr/bin/env bash
# A test of the benchmark suite itself: plants one fault (BENCH_FAULT, see bench/ProbeSupport.h)
# in short probe runs and checks that every check meant to catch it says "no" in the table. The
# faults are far larger than anything timing could hide (ticks 10-20 ms late, 4 ms of the GUI thread's before
# every frame, several times a tick's work more in every tick, 100 ms more start-up, 24 MiB more
# memory), so the verdicts cannot flip. The fault runs have no twin beside them, so no A/A spread
# can excuse a miss.
#   check-fault.sh late|guilate|busy|restless|slowstart|bloat BENCH_BIN_DIR
set -euo pipefail
fault=$1
bin=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/support/private_xvfb.sh"  # $work and a private X server for the windows, as bench.sh has
export XDG_RUNTIME_DIR=$work
# As bench.sh does: the pointer away from the windows, the server redrawing no cursor.
QT_QPA_PLATFORM=xcb xdotool mousemove 639 479 2>/dev/null || true
out=$work/r/idle
mkdir -p "$out"
short=(--ticks 60 --cpu-from 5 --cpu-ticks 20)

on_x() { # COMMAND...: runs it as a client of that server
    QT_QPA_PLATFORM=xcb "$@"
}

# Spinning on the X server at 1x, watched from outside as bench.sh does.
spin_on_x() { # WHICH (app|ui) FAULT [DIR]
    local dir=${3:-$out}
    on_x /usr/bin/python3 "$here/frame_pacing.py" watch --title "fault-$1" \
        --out "$dir/server_$1.z1.raw" --timeout 60 2>/dev/null &
    local watcher=$!
    on_x env BENCH_FAULT="$2" "$bin/bench_spin" "$1" "${short[@]}" --title "fault-$1" --settle-ms 1000 \
        --server-pid "$xvfb_pid" >"$dir/$1.z1.txt"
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
late | guilate | busy)
    spin_on_x app "$fault"
    spin_on_x ui ""
    "$bin/bench_timer" floor "${short[@]}" >"$out/floor.z1.txt"
    if [ "$fault" = busy ]; then
        if ! command -v valgrind >/dev/null; then
            echo "no valgrind: the instruction count is not checked" >&2
        elif grep -q __asan_init "$bin/bench_spin"; then
            echo "a sanitizer build does not run under valgrind: the instruction count is not checked" >&2
        else
            count_instructions busy >"$work/r/ir.txt"
        fi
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
*)
    echo "usage: check-fault.sh late|guilate|busy|restless|slowstart|bloat BENCH_BIN_DIR" >&2
    exit 2
    ;;
esac

"$bin/bench_report" "$work/r" >"$work/table.md"
grep -q "Planted fault \`$fault\`" "$work/table.md" || { echo "the table does not name the planted fault" >&2; exit 1; }

# Each row that the fault must fail, as the start of the row and, for a row shown against two
# baselines, the baseline.
case $fault in
late) rows=("Tick lateness behind the grid p50 | 1×" "Tick lateness behind the grid p99 | 1×"
            "Deadline to the frame at the X server p50 | 1×") ;;
# The timer on time, the GUI thread late: only the row read from the deadline to the frame sees it.
guilate) rows=("Deadline to the frame at the X server p50 | 1×") ;;
busy) rows=("CPU over 10 s spinning, the process and its X server | 1×")
      [ -s "$work/r/ir.txt" ] && rows+=("Instructions per tick, the process and its X server (callgrind) | 1×") ;;
restless) rows=("CPU at rest, per 10 s |" "Timer-thread wake-ups at rest |") ;;
slowstart) rows=("Start-up to first frame (warm, median of its runs) | start-up") ;;
bloat) rows=("Peak RSS at first frame | start-up") ;;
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
