#!/usr/bin/env bash
# What a check needs of the machine, said before it starts: a program on PATH, a file that must
# be there (an absolute path) or a Python module (python3:NAME). When any is missing the check is
# skipped with CTest's skip code (77) and the reason, never failed and never left out unseen.
#   needs.sh Xvfb xdotool python3:pyatspi /usr/libexec/at-spi-bus-launcher -- COMMAND [ARG...]
# Sourced, it gives the function `needs NAME...` for a script to call itself.
needs() {
    local missing=()
    for what in "$@"; do
        case $what in
        python3:*) /usr/bin/python3 -c "import ${what#python3:}" 2>/dev/null || missing+=("python3-${what#python3:}") ;;
        /*) [ -e "$what" ] || missing+=("$what") ;;
        *) command -v "$what" >/dev/null 2>&1 || missing+=("$what") ;;
        esac
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "skipped: ${missing[*]} not installed (./scripts/install-deps.sh installs every tool the tests use)"
        exit 77
    fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    wanted=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do wanted+=("$1"); shift; done
    [ "${1:-}" = -- ] || { echo "usage: needs.sh NAME... -- COMMAND [ARG...]" >&2; exit 2; }
    shift
    needs "${wanted[@]}"
    exec "$@"
fi
