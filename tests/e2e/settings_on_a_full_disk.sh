#!/usr/bin/env bash
# The zoom setting where its home cannot take a new file: a home on a full file system, then the
# same home mounted read-only, each a small tmpfs in a mount namespace of the check's own. The
# player zooms by key: the old file stays byte for byte as it was, no half-written file is left
# beside it, and stderr says why once, in one language, also when the game speaks Japanese.
# Once there is room again, the next choice is kept.
# Usage: settings_on_a_full_disk.sh PROGRAM
set -euo pipefail
program=$1
# Mounts with mount(8), or where a bare root has none, with the mount call itself:
#   mount_tmpfs FLAGS OPTIONS TARGET   (FLAGS: "" for a new one, remount,ro or remount,rw)
mount_tmpfs() {
    if command -v mount >/dev/null; then
        mount -t tmpfs -o "${1:+$1,}$2" poteslot-home "$3"
    else
        /usr/bin/python3 -c '
import ctypes, os, sys
flags = {"": 0, "remount,ro": 32 | 1, "remount,rw": 32}[sys.argv[1]]
if ctypes.CDLL(None, use_errno=True).mount(b"poteslot-home", sys.argv[3].encode(), b"tmpfs", flags, sys.argv[2].encode()):
    sys.exit(os.strerror(ctypes.get_errno()))' "$@"
    fi
}
if [ -z "${POTESLOT_OWN_MOUNTS:-}" ]; then
    # As root a mount namespace is enough; others get one inside a user namespace of their own.
    # Inside a chroot the root is no mount point, and its propagation is left as it is.
    export -f mount_tmpfs
    for propagation in private unchanged; do
        ns=(unshare --mount --propagation "$propagation")
        [ "$(id -u)" = 0 ] || ns=(unshare --user --map-root-user --mount --propagation "$propagation")
        if "${ns[@]}" bash -c 'mount_tmpfs "" size=4k /mnt' 2>/dev/null; then
            POTESLOT_OWN_MOUNTS=1 exec "${ns[@]}" "$0" "$@"
        fi
    done
    echo "skipped: no mount namespace of its own to mount a small file system in (unshare --mount)"
    exit 77
fi
. "$(dirname "$0")/../support/private_xvfb.sh"
export XDG_RUNTIME_DIR="$work" LC_ALL=C.UTF-8
. "$(dirname "$0")/settings_game.sh"

home="$work/home"
settings="$home/.config/PoteSlot/PoteSlot.ini"
mkdir "$home"
mount_tmpfs "" size=64k,mode=700 "$home"
stop_more() {
    if command -v umount >/dev/null; then
        umount "$home"
    else
        /usr/bin/python3 -c 'import ctypes, sys; ctypes.CDLL(None).umount2(sys.argv[1].encode(), 0)' "$home"
    fi
}
mkdir -p "$(dirname "$settings")"
printf '[General]\nzoom=1\n' >"$settings"
cp "$settings" "$work/kept"

# The lines the game wrote about the setting, and whether any holds other than ASCII text.
said() { grep -c "^poteslot: the zoom is not remembered: " "$work/game.err" || true; }
check_said_once() {
    local reason=$1
    [ "$(said)" = 1 ] || { echo "FAIL: expected one line on stderr about the setting"; cat "$work/game.err"; exit 1; }
    grep "^poteslot: the zoom is not remembered: " "$work/game.err" | grep -q "$reason" \
        || { echo "FAIL: the line does not say \"$reason\""; cat "$work/game.err"; exit 1; }
    if grep "^poteslot: the zoom is not remembered: " "$work/game.err" | LC_ALL=C grep -q '[^ -~]'; then
        echo "FAIL: the line mixes languages:"; cat "$work/game.err"; exit 1
    fi
    sed -n 's/^/  stderr: /p' "$work/game.err"
}
check_kept() {
    cmp -s "$settings" "$work/kept" || {
        echo "FAIL: the settings file changed:"; od -c "$settings"; exit 1
    }
    [ "$(ls -A "$(dirname "$settings")")" = PoteSlot.ini ] \
        || { echo "FAIL: left beside the setting:"; ls -la "$(dirname "$settings")"; exit 1; }
    echo "  bytes after: $(od -An -c "$settings" | tr -s ' ' | tr -d '\n')"
}
echo "bytes before: $(od -An -c "$settings" | tr -s ' ' | tr -d '\n')"

# A full disk, with the game in Japanese (Qt's own texts too).
dd if=/dev/zero of="$home/filler" bs=4k 2>/dev/null || true
start_game "$work" -u XDG_CONFIG_HOME HOME="$home" LANGUAGE=ja
zoom_in_to 332
zoom_in_to 498
stop_game
check_kept
check_said_once "No space left on device"
echo "a full disk: the old file kept whole, said once"

# The same home read-only.
rm "$home/filler"
mount_tmpfs remount,ro size=64k "$home"
start_game "$work" -u XDG_CONFIG_HOME HOME="$home" LANGUAGE=ja
zoom_in_to 332
stop_game
check_kept
check_said_once "Read-only file system"
echo "a read-only home: the old file kept, said once in English"

# Room again: the choice is kept.
mount_tmpfs remount,rw size=64k "$home"
start_game "$work" -u XDG_CONFIG_HOME HOME="$home"
zoom_in_to 332
stop_game
[ "$(cat "$settings")" = "$(printf '[General]\nzoom=2')" ] || { echo "FAIL: the choice was not kept:"; od -c "$settings"; exit 1; }
[ "$(said)" = 0 ] || { echo "FAIL: a line about a setting that was kept"; cat "$work/game.err"; exit 1; }
echo "room again: kept as $(tr '\n' ' ' <"$settings")"
echo "PASS"
