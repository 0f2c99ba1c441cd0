#!/usr/bin/env bash
# Runs a command where it sees no process but its own. Orca will not start while it finds another
# Orca of the same user anywhere on the machine (it asks pgrep, by user, not by session or bus),
# so the screen-reader check runs its Orca in a process view of its own, where a player's Orca or
# another check's cannot be seen. Where the machine gives no such view (no user namespaces, as
# inside a chroot), the check runs as it is, unless another Orca is running: then it is skipped
# (status 77, CTest's skip code), since it could not start its own.
# Usage: own_process_view.sh COMMAND [ARG...]
set -euo pipefail
if [ -z "${POTESLOT_OWN_PROCESS_VIEW:-}" ]; then
    export POTESLOT_OWN_PROCESS_VIEW=1
    if [ "$(id -u)" -eq 0 ]; then
        apart=(unshare --pid --fork --kill-child --mount-proc)
    else
        apart=(unshare --map-current-user --pid --fork --kill-child --mount-proc)
    fi
    if "${apart[@]}" true 2>/dev/null; then
        exec "${apart[@]}" "$0" "$@"
    fi
    if pgrep -u "$(id -u)" -x orca >/dev/null; then
        echo "skipped: another Orca is running for this user, and this machine gives no process view of its own to start one apart"
        exit 77
    fi
fi
exec "$@"
