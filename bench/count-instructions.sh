#!/usr/bin/env bash
# Instructions per drawn spin tick of the process and of the X server drawing for it, as the
# player's machine pays for both, counted by callgrind over 30 drawn ticks after 10 to warm up.
# The process counts every thread (the GUI's, the timer's, Qt's X reader). The server is a
# private Xvfb of this count's own, itself under callgrind, the pointer parked away from the
# window as bench.sh parks it. bench_spin dumps both processes' counts at both ends of the
# window (the server's after it has handled everything sent before that end): the second part
# of each is the window, and none of what came before. The run has no CPU window (it would open
# past the last tick), so the probe's reading of /proc at a CPU window's ends is never counted:
# the ticks the timer thread records run ahead of the drawn ones while the GUI thread waits for
# the server's dump. The run goes on past the window, so its end is not counted either.
#   count-instructions.sh app|ui ZOOM BENCH_BIN_DIR SCRATCH_DIR
# prints WHICH_zZOOM_ir_per_tick=N (both together), and WHICH_zZOOM_client_ir_per_tick and
# WHICH_zZOOM_server_ir_per_tick, the two shares. BENCH_FAULT passes through to the probe.
set -euo pipefail
which=$1
zoom=$2
bin=$3
scratch=$4
out=$scratch/callgrind.$which.z$zoom.$$
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT

exec 5>"$out.display"
valgrind --tool=callgrind --callgrind-out-file="$out.server" \
    Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$out.server.log" 2>&1 &
server_pid=$!
exec 5>&-
# Under callgrind the server takes a few seconds to start.
for _ in $(seq 600); do [ -s "$out.display" ] && break; sleep 0.05; done
[ -s "$out.display" ] || { echo "count-instructions: the X server did not start (see $out.server.log)" >&2; exit 1; }
display=":$(cat "$out.display")"
# Bottom middle, between where the windows sit: over one, the server would draw the cursor anew
# every frame.
DISPLAY=$display xdotool mousemove 800 1199 2>/dev/null \
    || echo "count-instructions: no xdotool: the pointer stays at the centre" >&2

DISPLAY=$display QT_QPA_PLATFORM=xcb valgrind --tool=callgrind --callgrind-out-file="$out" \
    "$bin/bench_spin" "$which" --zoom "$zoom" --ticks 80 --cpu-from 1000 --ir-from 10 --ir-ticks 30 \
    --settle-ms 200 --ir-server-pid "$server_pid" >"$out.txt" 2>"$out.log"
kill "$server_pid"
wait "$server_pid" || true
server_pid=""
ticks=$(sed -n 's/^ir_window_ticks=//p' "$out.txt")
# Part 1 is all before the window (its start is a dump), part 2 the window.
client=$(sed -n 's/^summary: //p' "$out.2" 2>/dev/null || true)
server=$(sed -n 's/^summary: //p' "$out.server.2" 2>/dev/null || true)
if [ -z "$ticks" ] || [ -z "$client" ] || [ -z "$server" ]; then
    echo "count-instructions: no count for $which at ${zoom}x (see $out.log, $out.server.log)" >&2
    exit 1
fi
echo "${which}_z${zoom}_ir_per_tick=$(((client + server) / ticks))"
echo "${which}_z${zoom}_client_ir_per_tick=$((client / ticks))"
echo "${which}_z${zoom}_server_ir_per_tick=$((server / ticks))"
rm -f "$out" "$out".[12] "$out.txt" "$out.log" "$out.server" "$out.server".[12] "$out.server.log" "$out.display"
