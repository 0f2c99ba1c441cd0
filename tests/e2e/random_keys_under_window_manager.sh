#!/usr/bin/env bash
# The random run of players' keys (random_keys.py) on a private Xvfb display under openbox.
# Usage: random_keys_under_window_manager.sh PROGRAM [KEYS] [SEED]
set -euo pipefail
program=$1
shift
. "$(dirname "$0")/../support/private_xvfb.sh"
. "$(dirname "$0")/../support/windows.sh"
export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" HOME="$work"
start_window_manager
/usr/bin/python3 "$(dirname "$0")/random_keys.py" "$program" "$@"
