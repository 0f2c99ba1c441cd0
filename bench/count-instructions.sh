#!/usr/bin/env bash
# Instructions per drawn spin tick, on the X server of $DISPLAY, of the whole process (every
# thread: the GUI's, the timer's, Qt's X reader), counted by callgrind over 30 drawn ticks after
# 10 to warm up (bench_spin dumps the counts at both ends of the window: the second part is the
# window, every thread's instructions in it and none from before). The run goes on
# well past them and takes its CPU window after them, so neither the probe's own reading of
# /proc at that window's ends nor the end of the run is counted as the window's ticks.
#   count-instructions.sh app|ui ZOOM BENCH_BIN_DIR SCRATCH_DIR   prints WHICH_zZOOM_ir_per_tick=N
# BENCH_FAULT passes through to the probe.
set -euo pipefail
which=$1
zoom=$2
bin=$3
scratch=$4
out=$scratch/callgrind.$which.z$zoom.$$
QT_QPA_PLATFORM=xcb valgrind --tool=callgrind --callgrind-out-file="$out" \
    "$bin/bench_spin" "$which" --zoom "$zoom" --ticks 80 --cpu-from 45 --cpu-ticks 20 --ir-from 10 --ir-ticks 30 \
    --settle-ms 200 >"$out.txt" 2>"$out.log"
ticks=$(sed -n 's/^ir_window_ticks=//p' "$out.txt")
# Part 1 is all before the window (its start is a dump), part 2 the window.
total=$(sed -n 's/^summary: //p' "$out.2" 2>/dev/null || true)
if [ -z "$ticks" ] || [ -z "$total" ]; then
    echo "count-instructions: no count for $which at ${zoom}x (see $out.log)" >&2
    exit 1
fi
echo "${which}_z${zoom}_ir_per_tick=$((total / ticks))"
rm -f "$out" "$out.1" "$out.2" "$out.txt" "$out.log"
