#!/usr/bin/env bash
# A test of the suite's instruction count: what another thread did before the counted ticks
# (planted: BENCH_FAULT=earlywork, about 100 M instructions on a thread of the probe's own, over
# before the first tick) must not be counted as the ticks'. Counted as bench.sh counts them.
#   check-instruction-window.sh BENCH_BIN_DIR
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v valgrind >/dev/null 2>&1 || { echo "skipped: valgrind not installed"; exit 77; }
if grep -q __asan_init "$bin/bench_spin"; then
    echo "skipped: a sanitizer build does not run under valgrind"
    exit 77
fi
command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb not installed"; exit 77; }
# The count starts an X server of its own; a scratch folder is all it needs from here.
work=$(mktemp -d)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
count() { # FAULT: the process's and its X server's instructions per tick
    BENCH_FAULT=$1 "$here/count-instructions.sh" app 1 "$bin" "$work" | sed -n 's/^app_z1_ir_per_tick=//p'
}
plain=$(count "")
planted=$(count earlywork)
echo "instructions per tick: $plain, with the early work planted $planted"
# Counted, the planted work would add about 3 M a tick to some 90 k.
if [ "$planted" -gt $((plain + plain / 10)) ]; then
    echo "FAIL: the count took in work done before its window"
    exit 1
fi
