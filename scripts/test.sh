#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: first in the normal build,
# then again with AddressSanitizer and UndefinedBehaviorSanitizer, every finding fatal.
#   ./scripts/test.sh          both runs
#   ./scripts/test.sh --quick  the normal build only
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

run() {
    local preset=$1
    echo "== $preset build and tests"
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
}

run default
if [ "${1:-}" != "--quick" ]; then
    run asan
fi
