#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: first in the normal build,
# then again with AddressSanitizer and UndefinedBehaviorSanitizer, every finding fatal.
#   ./scripts/test.sh          both runs, every test, then the benchmark suite's own tests (its
#                              probes for a few ticks, the planted faults) in the bench preset
#                              (build-bench): before pushing
#   ./scripts/test.sh --quick  the unit and widget tests of the normal build: before each commit
#   ./scripts/test.sh --no-sanitizers  every test, in the normal build only; no bench preset
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

build() {
    cmake --preset "$1"
    cmake --build --preset "$1" -j "$jobs"
}

if [ "${1:-}" = "--quick" ]; then
    build default
    ctest --preset quick
    exit
fi
presets=(default asan bench)
[ "${1:-}" != "--no-sanitizers" ] || presets=(default)
for preset in "${presets[@]}"; do
    echo "== $preset build and tests"
    build "$preset"
    # Two tests more than the cores: many of them wait on real timers and display servers
    # rather than compute, and those that must not share the machine run alone (RUN_SERIAL).
    ctest --preset "$preset" -j "$((jobs + 2))"
done
