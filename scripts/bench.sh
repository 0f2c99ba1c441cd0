#!/usr/bin/env bash
# Builds the benchmark suite (the bench preset, in build-bench), runs every probe and prints the
# table of our figures against their yardsticks (BL-floor, BL-UI, BL-UI's window), each goal's
# verdict, each goal beside its A/A row (the program twice, side by side), and the machine it ran
# on. Everything it writes stays in build-bench/results (table.md is the table as printed), or in
# BENCH_RESULTS when given. BENCH_RUNS (5) sets the interleaved runs each figure is the median
# of, BENCH_TICKS (500) the ticks of each spinning run, BENCH_ZOOMS ("1 4") the zooms measured.
#
# How the run is laid out, and why:
# - Run after run, each zoom in turn (a different zoom first in each run), our window, a second
#   copy of it (the twin) and BL-UI at that zoom spin side by side, with BL-floor twice beside
#   them, each on its own phase of one shared 30 ms grid (3.75 ms or more apart), so their
#   wake-ups never coincide. The twin against ours is the A/A row of every spinning figure; the
#   two floors against each other are the floor's own. A figure is the median of the runs.
# - Beside each whole run, from its start, the rest probes: the program plays one game, is left
#   alone for a minute (BENCH_REST_AFTER, 60 s), and then it and BL-UI's window, left as long, are
#   read over 10 s (BENCH_REST), doing nothing at all, on an X server of their own where no
#   other window comes or goes.
# - Every window runs on a private Xvfb that this script starts (-displayfd), each spinning one on
#   a server of its own whose CPU is counted with it, so a frame is one the X server receives. Beside each spinning window a frame-pacing probe (frame_pacing.py)
#   watches it from another process through the server's Damage events. The pointer is parked
#   at the bottom of the screen between the windows: over one, the server redraws the cursor
#   every frame.
# - Start-up runs alone once a run, program after program (ours twice), under a private Xvfb.
# - Once a run, the 1x set alone on one processor and the X servers on another, as on a desktop:
#   the wake-ups a tick costs.
# - How busy the cores were with work not ours: busy_cores.py samples the cores this script was
#   given (/proc/stat) and the CPU time of everything it started, the whole timed part through.
#   Each probe's window whose cores had other work of more than BENCH_OTHER_MAX_PCT (10) % of
#   one core is dropped from its rows: our whole set takes a few % of a core, so that much more
#   is work the size of ours or more in the same seconds, and a tick or frame that waits for it
#   reads late by what it did, not by what we did.
# - The instructions per tick and per start-up under callgrind (ours twice, as the A/A) run after
#   the timed ones, never beside them; a tick's are the process's and those of its X server, a
#   private Xvfb under callgrind too (count-instructions.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
# The bench preset: the default build with the suite in it, in build-bench.
build=build-bench
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"

bin=$build/bench
results=${BENCH_RESULTS:-$build/results}
runs=${BENCH_RUNS:-5}
ticks=${BENCH_TICKS:-500}
rest=${BENCH_REST:-10}
rest_after=${BENCH_REST_AFTER:-60}
other_max=${BENCH_OTHER_MAX_PCT:-10}
read -r -a zooms <<<"${BENCH_ZOOMS:-1 4}"
rm -rf "$results"
mkdir -p "$results"

pids=()
watch_pids=()
rest_pids=()
cores_pid=""
declare -A xpid xdisp
stop_more() {
    for pid in "${pids[@]}" "${rest_pids[@]}" "${watch_pids[@]}" $cores_pid; do kill "$pid" 2>/dev/null || true; done
    for name in twin ui rest; do [ -n "${xpid[$name]:-}" ] && kill "${xpid[$name]}" 2>/dev/null || true; done
}
# A private X server for every window, and the scratch folder $work: large enough for three
# spinning windows at 4x.
XVFB_SCREEN=1600x1200x24
. tests/support/private_xvfb.sh
xpid[app]=$xvfb_pid
xdisp[app]=$DISPLAY
# Each spinning window on an X server of its own (the program's also has the start-up windows,
# which run alone): what the server does for a window is counted with it, as the player's machine
# pays for both. The rest windows have one of their own, so that no window of another probe
# appears or goes over them and wakes them.
for name in twin ui rest; do
    exec 5>"$work/display.$name"
    Xvfb -displayfd 5 -screen 0 "$XVFB_SCREEN" -nolisten tcp -noreset >"$work/xvfb.$name.log" 2>&1 &
    xpid[$name]=$!
    exec 5>&-
    for _ in $(seq 100); do [ -s "$work/display.$name" ] && break; sleep 0.05; done
    [ -s "$work/display.$name" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
    xdisp[$name]=":$(cat "$work/display.$name")"
done
export QT_QPA_PLATFORM=xcb
for name in app twin ui rest; do
    DISPLAY=${xdisp[$name]} xdotool mousemove 800 1199 2>/dev/null \
        || echo "warning: no xdotool: the pointer stays at the centre" >&2
done

export XDG_RUNTIME_DIR="$work"
# The program's rest and start-up probes read the zoom a player chose: none here.
export XDG_CONFIG_HOME="$work/config"
unset BENCH_FAULT  # planted faults are for the suite's own tests (bench/check-fault.sh)
# No session bus, for every probe alike. The program goes without one where there is none (its
# start-up guard); a probe or a baseline asking the bus library would have it start one for the
# display, once, and its start wakes the windows at rest there.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo unknown)
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
{
    echo "nproc=$jobs"
    echo "cpu=${cpu:-unknown}"
    echo "kernel=$(uname -r)"
    echo "qt=${qt_version%%+*}"
    echo "os=$(. /etc/os-release && echo "$PRETTY_NAME")"
    echo "date=$(date -u +%Y-%m-%d)"
    echo "loadavg=$(cut -d' ' -f1-3 /proc/loadavg)"
    echo "cpus=$(/usr/bin/python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0)))))')"
    echo "other_work_max_pct=$other_max"
} >"$results/machine.txt"

# How busy the cores are, sampled from now to the end of the timed part (see above).
cores=$results/cores.txt
/usr/bin/python3 bench/busy_cores.py watch --root $$ --out "$cores" &
cores_pid=$!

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

# The rest probes, beside a whole run: the program after one game, and BL-UI's window.
rest_start() { # DIR
    mkdir -p "$1"
    local which program
    for which in app qt; do
        program=$bin/bench_app
        [ "$which" = qt ] && program=$bin/bench_bl_qt
        DISPLAY=${xdisp[rest]} timeout $((rest_after + rest + 60)) "$program" --rest "$rest" --rest-after "$rest_after" \
            >"$1/rest_$which.txt" 2>"$1/rest_$which.txt.log" &
        rest_pids+=($!)
    done
}

rest_wait() {
    local failed=0
    for pid in "${rest_pids[@]}"; do wait "$pid" || failed=1; done
    rest_pids=()
    [ "$failed" = 0 ] || echo "warning: a rest probe failed; its figures show as n/a" >&2
}

# One spinning set at one zoom: ours, its twin and BL-UI, with BL-floor twice.
spin() { # DIR ZOOM
    local dir=$1 z=$2 which grid
    mkdir -p "$dir"
    probe "$dir/floor.z$z.txt" "$bin/bench_timer" floor --phase-us 7500 --ticks "$ticks"
    probe "$dir/floor2.z$z.txt" "$bin/bench_timer" floor --phase-us 0 --ticks "$ticks"
    for which in ui app twin; do
        DISPLAY=${xdisp[$which]} /usr/bin/python3 bench/frame_pacing.py watch --title "bench-spin-$which" \
            --out "$dir/server_$which.z$z.raw" --timeout 110 2>"$dir/server_$which.z$z.log" &
        watch_pids+=($!)
    done
    probe "$dir/twin.z$z.txt" env DISPLAY="${xdisp[twin]}" "$bin/bench_spin" app --zoom "$z" --ticks "$ticks" \
        --phase-us 3750 --top --title bench-spin-twin --settle-ms 1500 --server-pid "${xpid[twin]}"
    probe "$dir/ui.z$z.txt" env DISPLAY="${xdisp[ui]}" "$bin/bench_spin" ui --zoom "$z" --ticks "$ticks" \
        --phase-us 15000 --title bench-spin-ui --settle-ms 1500 --server-pid "${xpid[ui]}"
    probe "$dir/app.z$z.txt" env DISPLAY="${xdisp[app]}" "$bin/bench_spin" app --zoom "$z" --ticks "$ticks" \
        --phase-us 22500 --title bench-spin-app --settle-ms 1500 --server-pid "${xpid[app]}"
    wait_all
    for pid in "${watch_pids[@]}"; do wait "$pid" || echo "warning: a frame-pacing probe failed" >&2; done
    watch_pids=()
    for which in ui app twin; do
        grid=$(sed -n 's/^grid_start_ns=//p' "$dir/$which.z$z.txt")
        /usr/bin/python3 bench/frame_pacing.py figures "$dir/server_$which.z$z.raw" --grid-start "${grid:-0}" \
            --frames "$ticks" >"$dir/server_$which.z$z.txt" 2>>"$dir/server_$which.z$z.log" || true
    done
}

# The 1x set alone, the windows on one processor and the X server on another, as on a desktop
# where the server has a core of its own: a kernel that packs work onto few processors (this
# machine's does) would otherwise wake the server on the processor that is drawing, and the
# switch that forces be counted to the window. Needs two processors.
alone() { # DIR
    local dir=$1 cpus all which phase
    read -r -a cpus <<<"$(/usr/bin/python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
    if [ "${#cpus[@]}" -lt 2 ]; then
        echo "warning: one processor: no runs of the set alone" >&2
        return 0
    fi
    all=$(IFS=,; echo "${cpus[*]}")
    mkdir -p "$dir"
    for which in ui app twin; do taskset -apc "${cpus[0]}" "${xpid[$which]}" >/dev/null; done
    for which in ui app twin; do
        case $which in ui) phase=15000 ;; app) phase=22500 ;; twin) phase=3750 ;; esac
        probe "$dir/alone_$which.txt" env DISPLAY="${xdisp[$which]}" taskset -c "${cpus[1]}" \
            "$bin/bench_spin" "${which/twin/app}" --zoom 1 \
            --ticks "$ticks" --phase-us "$phase" --title "bench-alone-$which" --settle-ms 1500 \
            $([ "$which" = twin ] && echo --top)
    done
    wait_all
    for which in ui app twin; do taskset -apc "$all" "${xpid[$which]}" >/dev/null; done
}

# Start-up to the first frame and memory, ours twice and BL-UI's window taking turns: the median
# of seven start-ups each, after two not counted.
startups() { # DIR
    mkdir -p "$1"
    timeout 180 "$bin/bench_startup" --runs 7 --warmup 2 \
        app="$bin/bench_app" twin="$bin/bench_app" blqt="$bin/bench_bl_qt" >"$1/startup.txt" 2>"$1/startup.log" \
        || echo "warning: start-up runs failed" >&2
}

run_s=$((${#zooms[@]} * (ticks * 30 / 1000 + 3) + ticks * 30 / 1000 + 3 + 10))
[ "$run_s" -lt $((rest_after + rest + 5)) ] && run_s=$((rest_after + rest + 5))
echo "== $runs runs of $ticks ticks at zoom ${zooms[*]}, the start-ups, the set alone and ${rest} s at rest ${rest_after} s after a game"
echo "   (about $((runs * run_s)) s)"
for r in $(seq "$runs"); do
    rest_start "$results/run$r/idle"
    for i in "${!zooms[@]}"; do
        z=${zooms[$(((i + r - 1) % ${#zooms[@]}))]}
        spin "$results/run$r/idle" "$z"
    done
    startups "$results/run$r/idle"
    alone "$results/run$r/idle"
    rest_wait
done

# The other work's share of the cores over each probe's window; a frame-pacing probe's figures
# are read over the window of the probe it watched. One sample more first, past the last window.
sleep 1.5
kill "$cores_pid" 2>/dev/null || true
wait "$cores_pid" 2>/dev/null || true
cores_pid=""
for figures in "$results"/run*/idle/*.txt; do
    name=$(basename "$figures")
    window=$figures
    [[ "$name" == server_* ]] && window=$(dirname "$figures")/${name#server_}
    [ -f "$window" ] && /usr/bin/python3 bench/busy_cores.py share "$cores" "$window" >>"$figures" || true
done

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
            for which in app twin ui; do
                ./bench/count-instructions.sh "${which/twin/app}" "$z" "$bin" "$work" \
                    | sed "s/^app_/${which}_/" >>"$results/run$r/ir.txt" \
                    || echo "warning: no instruction count for $which at ${z}x" >&2
            done
        done
        for which in app twin blqt; do
            program=$bin/bench_app
            [ "$which" = blqt ] && program=$bin/bench_bl_qt
            startup_instructions "$which" "$program" >>"$results/run$r/ir.txt" \
                || echo "warning: no start-up instruction count for $which" >&2
        done
    done
fi

echo
"$bin/bench_report" "$results" | tee "$results/table.md"
