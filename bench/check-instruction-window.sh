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
. "$here/../tests/support/private_xvfb.sh"
export XDG_RUNTIME_DIR=$work
plain=$(BENCH_FAULT="" "$here/count-instructions.sh" app 1 "$bin" "$work")
planted=$(BENCH_FAULT=earlywork "$here/count-instructions.sh" app 1 "$bin" "$work")
plain=${plain#*=}
planted=${planted#*=}
echo "instructions per tick: $plain, with the early work planted $planted"
# Counted, the planted work would add about 3 M a tick to some 25 k.
if [ "$planted" -gt $((plain + plain / 10)) ]; then
    echo "FAIL: the count took in work done before its window"
    exit 1
fi
