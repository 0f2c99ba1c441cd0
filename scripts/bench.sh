#!/usr/bin/env bash
# Builds the benchmark suite (bench/) in build-bench, runs every probe and prints the table of
# ratios against the baselines (BL-sleep, BL-UI, BL-Qt), whether each goal holds, and the
# machine it ran on. Takes about three minutes plus the build; everything it writes stays in
# build-bench/results (table.md is the table as printed).
#
# How the run is laid out, and why:
# - The four 1000-tick runs (our window, BL-UI, the bare timer service, BL-sleep: 30 s each) run
#   side by side, each on its own phase of one shared 30 ms grid (7.5 ms apart), so their
#   wake-ups never coincide; each sleeps more than 99 % of the time, so on two cores they do not
#   queue behind each other. The rest probes (10 s each) run beside them: at rest they do
#   nothing at all. The 10 s CPU windows are taken inside the 1000-tick runs.
# - Every window runs on a private Xvfb that this script starts (-displayfd), so a frame is one
#   the X server receives. Beside each spinning window a frame-pacing probe (frame_pacing.py)
#   watches it from another process through the server's Damage events.
# - The same set runs again beside 2 × nproc busy threads (bench_load).
# - Start-up runs alone, program after program, under a private Xvfb, idle and loaded, and once
#   more with no session bus to reach and no usable HOME (bench/startup_no_bus.sh).
# - The CPU-bound probes (40 000 games, callgrind) run after the timed ones, never beside them,
#   on the headless platform; the in-process tick benchmark runs last, alone.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOTESLOT_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target bench_app bench_bl_qt bench_growth bench_load bench_report \
    bench_spin bench_startup bench_tick bench_timer

bin=$build/bench
results=$build/results
rm -rf "$results"
mkdir -p "$results/idle" "$results/load"

pids=()
watch_pids=()
stop_more() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${watch_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${load_pid:-}" ] && kill "$load_pid" 2>/dev/null || true
}
# A private X server for every window, and the scratch folder $work.
. tests/support/private_xvfb.sh
display=$DISPLAY
export QT_QPA_PLATFORM=xcb

export XDG_RUNTIME_DIR="$work"
unset BENCH_FAULT  # planted faults are for the suite's own tests (bench/check-fault.sh)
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

measure() { # idle|load
    local dir=$results/$1
    echo "== $1: 1000 ticks of each timer, rest windows (about 35 s)"
    probe "$dir/service.txt" "$bin/bench_timer" service --phase-us 0
    probe "$dir/sleep.txt" "$bin/bench_timer" sleep --phase-us 7500
    for which in ui app; do
        /usr/bin/python3 bench/frame_pacing.py watch --title "bench-spin-$which" --out "$dir/server_$which.raw" \
            --timeout 110 2>"$dir/server_$which.log" &
        watch_pids+=($!)
    done
    probe "$dir/ui.txt" "$bin/bench_spin" ui --phase-us 15000 --title bench-spin-ui --settle-ms 1500
    probe "$dir/app.txt" "$bin/bench_spin" app --phase-us 22500 --title bench-spin-app --settle-ms 1500
    probe "$dir/rest_app.txt" "$bin/bench_app" --rest 10
    probe "$dir/rest_qt.txt" "$bin/bench_bl_qt" --rest 10
    wait_all
    for pid in "${watch_pids[@]}"; do wait "$pid" || echo "warning: a frame-pacing probe failed" >&2; done
    watch_pids=()
    for which in ui app; do
        grid=$(sed -n 's/^grid_start_ns=//p' "$dir/$which.txt")
        /usr/bin/python3 bench/frame_pacing.py figures "$dir/server_$which.raw" --grid-start "${grid:-0}" \
            --frames 1000 >"$dir/server_$which.txt" 2>>"$dir/server_$which.log" || true
    done
    echo "== $1: start-up to first frame under Xvfb"
    timeout 120 "$bin/bench_startup" --runs 7 --warmup 2 \
        app="$bin/bench_app" blqt="$bin/bench_bl_qt" >"$dir/startup.txt" 2>"$dir/startup.log" \
        || echo "warning: start-up runs failed" >&2
}

measure idle

"$bin/bench_load" "$load_threads" &
load_pid=$!
sleep 1
measure load
kill "$load_pid"
wait "$load_pid" 2>/dev/null || true
load_pid=""

export QT_QPA_PLATFORM=offscreen
echo "== 40 000 games; instructions per tick under callgrind"
probe "$results/growth.txt" "$bin/bench_growth" --games 40000
if command -v valgrind >/dev/null 2>&1; then
    (
        ticks=200
        for which in app ui core; do
            valgrind --tool=callgrind --toggle-collect='*runTicks*' \
                --callgrind-out-file="$work/callgrind.$which" "$bin/bench_tick" --callgrind "$which" "$ticks" \
                >"$work/callgrind.$which.out" 2>"$work/callgrind.$which.log"
            total=$(sed -n 's/^totals: //p' "$work/callgrind.$which")
            done_ticks=$(sed -n 's/^ticks=//p' "$work/callgrind.$which.out")
            echo "${which}_ir_per_tick=$((total / done_ticks))"
        done
    ) >"$results/callgrind.txt" &
    pids+=($!)
fi
wait_all

echo "== start-up with no session bus and no usable HOME"
./bench/startup_no_bus.sh "$bin" >"$results/nobus.txt" 2>"$results/nobus.log" \
    || echo "warning: the no-bus start-up failed" >&2

echo "== wall time per tick in-process (Google Benchmark)"
"$bin/bench_tick" --benchmark_min_time=0.5 --benchmark_format=csv >"$results/ticks.csv" 2>"$results/ticks.log" \
    || echo "warning: bench_tick failed" >&2

echo
"$bin/bench_report" "$results" | tee "$results/table.md"
