#!/usr/bin/env bash
# The random run of players' actions (random_keys.py) on a private Xvfb display under openbox;
# with --reader, inside a private D-Bus session with a screen reader's listener on its bus.
# Usage: random_keys_under_window_manager.sh PROGRAM [ACTIONS] [SEED] [--clicks] [--reader]
set -euo pipefail
program=$1
shift
. "$(dirname "$0")/../support/private_xvfb.sh"
. "$(dirname "$0")/../support/windows.sh"
export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" HOME="$work"
start_window_manager
run=(/usr/bin/python3 -B "$(dirname "$0")/random_keys.py" "$program" "$@")
case " $* " in
*" --reader "*) dbus-run-session -- "${run[@]}" ;;
*) "${run[@]}" ;;
esac
