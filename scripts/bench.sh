#!/usr/bin/env bash
# Builds the benchmark suite (bench/) in build-bench, runs every probe and prints the table of
# ratios against the baselines (BL-floor, BL-UI, BL-Qt), whether each goal holds, and the
# machine it ran on. Takes about twenty minutes plus the build; everything it writes stays in
# build-bench/results (table.md is the table as printed), or in BENCH_RESULTS when given.
# BENCH_RUNS (5) sets the interleaved runs each figure is the median of, BENCH_TICKS (500) the
# ticks of each spinning run, BENCH_ZOOMS ("1 2 3 4") the zooms measured.
#
# How the run is laid out, and why:
# - Run after run, each zoom in turn (a different zoom first in each run), our window and BL-UI
#   at that zoom spin side by side, with BL-floor beside them, each on its own phase of one
#   shared 30 ms grid (7.5 ms apart), so their wake-ups never coincide; each sleeps most of the
#   time, so on two cores they do not queue behind each other. With the 1x pair run the bare
#   timer service and the rest probes (10 s each, doing nothing at all). Beside every pair, our
#   window at 1x (with a zoomed pair on the service's phase), so that a zoom's cost is read
#   against 1x taken in the same seconds on the same machine, and at 1x two copies of the same
#   program show how far apart that reading falls by itself. The 10 s CPU windows are taken
#   inside the spinning runs. A figure is the median of the runs, a goal holds when it holds in
#   every run.
# - Every window runs on a private Xvfb that this script starts (-displayfd), so a frame is one
#   the X server receives. Beside each spinning window a frame-pacing probe (frame_pacing.py)
#   watches it from another process through the server's Damage events.
# - The same set runs again beside 2 x nproc busy threads (bench_load).
# - Start-up runs alone once a run, program after program, under a private Xvfb, idle and loaded,
#   and idle once more with no session bus to reach and no usable HOME (bench/startup_no_bus.sh).
# - Idle, once a run, the 1x pair twice more alone, the X server beside it and then apart.
# - The CPU-bound probes (instructions per tick and per start-up under callgrind on the X server,
#   40 000 games) run after the timed ones, never beside them; the in-process tick benchmark runs
#   last, alone.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOTESLOT_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target bench_app bench_bl_qt bench_growth bench_load bench_report \
    bench_spin bench_startup bench_tick bench_timer

bin=$build/bench
results=${BENCH_RESULTS:-$build/results}
runs=${BENCH_RUNS:-5}
ticks=${BENCH_TICKS:-500}
read -r -a zooms <<<"${BENCH_ZOOMS:-1 2 3 4}"
rm -rf "$results"
mkdir -p "$results"

pids=()
watch_pids=()
stop_more() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${watch_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${load_pid:-}" ] && kill "$load_pid" 2>/dev/null || true
}
# A private X server for every window, and the scratch folder $work: large enough for both
# spinning windows side by side at 4x, and the rest probes' windows apart from them.
XVFB_SCREEN=1600x1200x24
. tests/support/private_xvfb.sh
display=$DISPLAY
export QT_QPA_PLATFORM=xcb

export XDG_RUNTIME_DIR="$work"
# The program's rest and start-up probes read the zoom a player chose: none here.
export XDG_CONFIG_HOME="$work/config"
unset BENCH_FAULT  # planted faults are for the suite's own tests (bench/check-fault.sh)
# No session bus, for every probe alike. The program goes without one where there is none (its
# start-up guard); a probe or a baseline asking the bus library would have it start one for the
# display, once, and its start wakes the windows at rest there.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus
load_threads=$((2 * jobs))

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo unknown)
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
{
    echo "nproc=$jobs"
    echo "cpu=${cpu:-unknown}"
    echo "kernel=$(uname -r)"
    echo "qt=${qt_version%%+*}"
    echo "date=$(date -u +%Y-%m-%d)"
    echo "load_threads=$load_threads"
    echo "loadavg=$(cut -d' ' -f1-3 /proc/loadavg)"
} >"$results/machine.txt"


# Runs a probe in the background, its figures into a file; waits are bounded by timeout.
probe() { # OUTPUT PROGRAM ARGS...
    local out=$1
    shift
    timeout 120 "$@" >"$out" 2>"$out.log" &
    pids+=($!)
}

wait_all() {
    local failed=0
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    pids=()
    [ "$failed" = 0 ] || echo "warning: a probe failed; its figures show as n/a" >&2
}

# One spinning pair at one zoom with BL-floor and our window at 1x beside it; the bare service
# and the rest probes beside the 1x pair.
spin() { # DIR ZOOM
    local dir=$1 z=$2 which grid phase1
    mkdir -p "$dir"
    if [ "$z" = 1 ]; then
        probe "$dir/service.txt" "$bin/bench_timer" service --phase-us 0 --ticks "$ticks"
        probe "$dir/floor.txt" "$bin/bench_timer" floor --phase-us 7500 --ticks "$ticks"
        probe "$dir/rest_app.txt" "$bin/bench_app" --rest 10
        probe "$dir/rest_qt.txt" "$bin/bench_bl_qt" --rest 10
        phase1=3750
    else
        probe "$dir/floor.z$z.txt" "$bin/bench_timer" floor --phase-us 7500 --ticks "$ticks"
        phase1=0
    fi
    # Beside the 1x pair too: there two copies of one program show how far they read apart in the
    # same seconds.
    probe "$dir/app1.z$z.txt" "$bin/bench_spin" app --zoom 1 --ticks "$ticks" --phase-us "$phase1" --top \
        --title bench-spin-app1 --settle-ms 1500
    for which in ui app; do
        /usr/bin/python3 bench/frame_pacing.py watch --title "bench-spin-$which" --out "$dir/server_$which.z$z.raw" \
            --timeout 110 2>"$dir/server_$which.z$z.log" &
        watch_pids+=($!)
    done
    probe "$dir/ui.z$z.txt" "$bin/bench_spin" ui --zoom "$z" --ticks "$ticks" --phase-us 15000 --title bench-spin-ui \
        --settle-ms 1500
    probe "$dir/app.z$z.txt" "$bin/bench_spin" app --zoom "$z" --ticks "$ticks" --phase-us 22500 \
        --title bench-spin-app --settle-ms 1500
    wait_all
    for pid in "${watch_pids[@]}"; do wait "$pid" || echo "warning: a frame-pacing probe failed" >&2; done
    watch_pids=()
    for which in ui app; do
        grid=$(sed -n 's/^grid_start_ns=//p' "$dir/$which.z$z.txt")
        /usr/bin/python3 bench/frame_pacing.py figures "$dir/server_$which.z$z.raw" --grid-start "${grid:-0}" \
            --frames "$ticks" >"$dir/server_$which.z$z.txt" 2>>"$dir/server_$which.z$z.log" || true
    done
}

# The 1x pair twice more, alone, both windows on one processor: the X server free to run
# anywhere, then on a processor of its own. A kernel that packs work onto few processors (this
# machine's does) wakes the server on the processor that is drawing, and the switch that forces
# is counted to the window; the two runs differ in that alone. Needs two processors.
alone() { # DIR
    local dir=$1 cpus all where
    read -r -a cpus <<<"$(/usr/bin/python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
    if [ "${#cpus[@]}" -lt 2 ]; then
        echo "warning: one processor: no runs of the pair alone" >&2
        return 0
    fi
    all=$(IFS=,; echo "${cpus[*]}")
    mkdir -p "$dir"
    for where in beside apart; do
        if [ "$where" = apart ]; then taskset -apc "${cpus[0]}" "$xvfb_pid" >/dev/null; fi
        probe "$dir/alone_${where}_ui.txt" taskset -c "${cpus[1]}" "$bin/bench_spin" ui --zoom 1 \
            --ticks "$ticks" --phase-us 15000 --title bench-alone-ui --settle-ms 1500
        probe "$dir/alone_${where}_app.txt" taskset -c "${cpus[1]}" "$bin/bench_spin" app --zoom 1 \
            --ticks "$ticks" --phase-us 22500 --title bench-alone-app --settle-ms 1500
        wait_all
        taskset -apc "$all" "$xvfb_pid" >/dev/null
    done
}

# Start-up to the first frame and memory, the program and BL-Qt taking turns: the median of seven
# start-ups each, after two not counted.
startups() { # DIR
    mkdir -p "$1"
    timeout 120 "$bin/bench_startup" --runs 7 --warmup 2 \
        app="$bin/bench_app" blqt="$bin/bench_bl_qt" >"$1/startup.txt" 2>"$1/startup.log" \
        || echo "warning: start-up runs failed" >&2
}

measure() { # idle|load
    local r i z
    echo "== $1: $runs runs of $ticks ticks at zoom ${zooms[*]}, and the start-ups"
    echo "   (about $((runs * (${#zooms[@]} * (ticks * 30 / 1000 + 3) + 15))) s)"
    for r in $(seq "$runs"); do
        for i in "${!zooms[@]}"; do
            z=${zooms[$(((i + r - 1) % ${#zooms[@]}))]}
            spin "$results/run$r/$1" "$z"
        done
        startups "$results/run$r/$1"
        if [ "$1" = idle ]; then
            alone "$results/run$r/idle"
            ./bench/startup_no_bus.sh "$bin" >"$results/run$r/nobus.txt" 2>"$results/run$r/nobus.log" \
                || echo "warning: the no-bus start-up failed" >&2
        fi
    done
}

measure idle

"$bin/bench_load" "$load_threads" &
load_pid=$!
sleep 1
measure load
kill "$load_pid"
wait "$load_pid" 2>/dev/null || true
load_pid=""

# Instructions of a whole start-up, to the first frame on the X server and the exit after it:
# the start-up's cost without the machine's noise, which swings its time by a tenth or more.
startup_instructions() { # LABEL PROGRAM
    local out=$work/callgrind.startup.$1
    valgrind --tool=callgrind --callgrind-out-file="$out" "$2" --first-frame 1 >"$out.txt" 2>"$out.log" \
        && echo "$1_startup_ir=$(sed -n 's/^summary: //p' "$out")"
}

echo "== instructions per tick and per start-up under callgrind, on the X server, at zoom ${zooms[*]}"
if command -v valgrind >/dev/null 2>&1; then
    for r in $(seq "$runs"); do
        for z in "${zooms[@]}"; do
            for which in app ui; do
                ./bench/count-instructions.sh "$which" "$z" "$bin" "$work" >>"$results/run$r/ir.txt" \
                    || echo "warning: no instruction count for $which at ${z}x" >&2
            done
        done
        startup_instructions app "$bin/bench_app" >>"$results/run$r/ir.txt" \
            || echo "warning: no start-up instruction count for the program" >&2
        startup_instructions blqt "$bin/bench_bl_qt" >>"$results/run$r/ir.txt" \
            || echo "warning: no start-up instruction count for BL-Qt" >&2
    done
fi

export QT_QPA_PLATFORM=offscreen
echo "== 40 000 games; instructions per tick of the rules alone under callgrind"
probe "$results/growth.txt" "$bin/bench_growth" --games 40000
if command -v valgrind >/dev/null 2>&1; then
    (
        valgrind --tool=callgrind --toggle-collect='*runTicks*' \
            --callgrind-out-file="$work/callgrind.core" "$bin/bench_tick" --callgrind core 200 \
            >"$work/callgrind.core.out" 2>"$work/callgrind.core.log"
        total=$(sed -n 's/^totals: //p' "$work/callgrind.core")
        done_ticks=$(sed -n 's/^ticks=//p' "$work/callgrind.core.out")
        echo "core_ir_per_tick=$((total / done_ticks))"
    ) >"$results/callgrind.txt" &
    pids+=($!)
fi
wait_all

echo "== wall time per tick in-process (Google Benchmark)"
"$bin/bench_tick" --benchmark_min_time=0.5 --benchmark_format=csv >"$results/ticks.csv" 2>"$results/ticks.log" \
    || echo "warning: bench_tick failed" >&2

echo
"$bin/bench_report" "$results" | tee "$results/table.md"
