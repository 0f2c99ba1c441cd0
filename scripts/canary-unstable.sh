#!/usr/bin/env bash
# A look ahead, outside CI: builds the program and runs the quick tests (./scripts/test.sh
# --quick) in a pristine Debian unstable root made for the run, so that the next Qt, compiler
# or tool release is met here before it reaches a Debian release. Unstable changes from day to
# day, so a failure here stops nobody's work; it says what to adapt.
#   scripts/canary-unstable.sh             # needs root or sudo, as scripts/fresh-root.sh does
#   scripts/canary-unstable.sh --keep      # options before the command go to fresh-root.sh
set -uo pipefail
cd "$(dirname "$0")/.."

log=$(mktemp /var/tmp/poteslot-canary.XXXXXX.log)
# What was tried is said even when the build fails, before the root is gone.
inside='./scripts/test.sh --quick; rc=$?
echo "canary: Qt $(dpkg-query -W -f="\${Version}" qt6-base-dev 2>/dev/null || echo "not installed"), $(c++ --version 2>/dev/null | head -1), CMake $(cmake --version 2>/dev/null | head -1 | cut -d" " -f3)"
exit $rc'
./scripts/fresh-root.sh --suite sid "$@" bash -c "$inside" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}

echo
grep '^canary: Qt ' "$log" | tail -1
if [ "$rc" = 0 ]; then
    echo "canary: Debian unstable builds the program and passes the quick tests"
else
    echo "canary: Debian unstable FAILED (status $rc); the first errors:"
    grep -E -m 12 -A 3 'CMake Error|error:|FAILED|tests failed|\*\*\*Failed|E: ' "$log" | head -40 \
        || tail -15 "$log"
fi
echo "canary: the whole log is $log"
exit "$rc"
