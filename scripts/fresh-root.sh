#!/usr/bin/env bash
# Runs a command in a clean clone of this project inside a pristine Debian root made for the
# run, Debian 12 unless --suite names another release: Debian's base system with git and sudo,
# as a new machine has it. Whatever a machine that has been used for a while hides (packages
# installed by hand or as recommendations, generated locales, a running session bus, files in
# /tmp) is not there. The root is removed afterwards.
#
#   scripts/fresh-root.sh                       # ./scripts/test.sh, as a user with sudo
#   scripts/fresh-root.sh ./scripts/test.sh --quick
#   scripts/fresh-root.sh --suite trixie ...    # Debian 13; --suite sid: unstable, the next Qt
#   scripts/fresh-root.sh --as-root COMMAND...  # as root inside the root
#   scripts/fresh-root.sh --variant buildd --prepare 'apt-get build-dep -y ./' --offline COMMAND...
#   scripts/fresh-root.sh --no-home ...         # the command's HOME is a folder that does not exist
#                                               and cannot be made, as on a Debian build daemon
#   scripts/fresh-root.sh --keep ...            # keep the root afterwards (its path is printed)
#   scripts/fresh-root.sh --copy-out PATH ...   # copy PATH (inside the clone) to ./fresh-root-out/
#                                               (a failed run keeps its test logs and screenshots there)
#
# It clones what is committed (HEAD), not the work tree. Needs root, or sudo for it; installs
# mmdebstrap on first use. The root is made from this machine's own apt sources and entered in
# private mount and process namespaces, so nothing it starts outlives the run; another suite is
# taken from the same archive.
set -euo pipefail
arguments=("$@")

suite=bookworm
variant=apt
# useradd: passwd is outside the essential set from Debian 13 on, yet every installed system has it.
include=ca-certificates,git,sudo,passwd
prepare=""
offline=0
as_root=0
keep=0
no_home=0
copy_out=()
while [ $# -gt 0 ]; do
    case $1 in
    --suite) suite=$2; shift 2 ;;
    --variant) variant=$2; shift 2 ;;
    --include) include="$include,$2"; shift 2 ;;
    --prepare) prepare=$2; shift 2 ;;
    --offline) offline=1; shift ;;
    --as-root) as_root=1; shift ;;
    --keep) keep=1; shift ;;
    --no-home) no_home=1; shift ;;
    --copy-out) copy_out+=("$2"); shift 2 ;;
    --) shift; break ;;
    -*) echo "fresh-root: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
command=("$@")
[ ${#command[@]} -gt 0 ] || command=(./scripts/test.sh)

top=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
if [ "$(id -u)" -ne 0 ]; then
    exec sudo -- "$0" "${arguments[@]}"
fi

if ! command -v mmdebstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

# The machine's own sources: the same mirror, suites and keys a new machine here would use.
sources=$(ls /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 || true)
[ -n "$sources" ] || sources=/etc/apt/sources.list
mine=""
aptopts=()
here=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ "$suite" != "$here" ]; then
    # The same archive, another release's name in place of this machine's own.
    [ -n "$here" ] || { echo "fresh-root: cannot tell this machine's release for --suite $suite" >&2; exit 2; }
    mine=$(mktemp /tmp/poteslot-sources.XXXXXX)
    sed "s/\b$here\b/$suite/g" "$sources" >"$mine"
    if [ "$suite" = sid ] || [ "$suite" = unstable ]; then
        # Unstable has no -updates or -security suites, and a mirror may hold it as it was some
        # days ago, past the date its Release file gives.
        sed -i "s/ $suite-updates//" "$mine"
        case $sources in
        *.sources) awk -v RS= -v ORS='\n\n' -v s="$suite-security" 'index($0, s) == 0' "$mine" >"$mine.new" ;;
        *) sed "/$suite-security/d" "$mine" >"$mine.new" ;;
        esac
        mv "$mine.new" "$mine"
        aptopts=(--aptopt='Acquire::Check-Valid-Until "false"')
    fi
    # mmdebstrap tells the two formats apart by the name.
    case $sources in *.sources) ending=sources ;; *) ending=list ;; esac
    mv "$mine" "$mine.$ending"
    mine=$mine.$ending
    sources=$mine
fi

root=$(mktemp -d /var/tmp/poteslot-root.XXXXXX)
cleanup() {
    [ -z "$mine" ] || rm -f "$mine"
    if [ $keep = 1 ]; then
        echo "fresh-root: root kept at $root"
        return
    fi
    # The mounts belonged to the private namespace and went with it; never delete through one.
    if grep -q " $root/" /proc/self/mounts; then
        echo "fresh-root: $root still has mounts; left in place" >&2
        return
    fi
    rm -rf "$root"
}
trap cleanup EXIT

commit=$(git -C "$top" rev-parse --short HEAD)
echo "fresh-root: making a Debian $suite root ($variant) in $root"
started=$SECONDS
mmdebstrap --quiet --variant="$variant" "${aptopts[@]}" --include="$include" "$suite" "$root" "$sources"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# sudo looks up the machine's own name, also with the network cut.
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
git clone --quiet --no-hardlinks "$top" "$root/src/project"
echo "fresh-root: root ready in $((SECONDS - started)) s"

# A newcomer is a user with sudo, not root; the test command installs through sudo then.
user=root
if [ $as_root = 0 ]; then
    user=newcomer
    chroot "$root" useradd --create-home --shell /bin/bash "$user"
    echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 440 "$root/etc/sudoers.d/$user"
    chroot "$root" chown -R "$user:$user" /src/project
fi

printf -v quoted '%q ' "${command[@]}"
echo "fresh-root: running ${command[*]} as $user in a clean clone of $commit"
started=$SECONDS
set +e
# Inside: /proc of the new process namespace, the machine's /dev, a fresh /sys and /tmp. The
# preparation runs as root with the network; the command without it when --offline says so.
unshare --mount --pid --fork --mount-proc="$root/proc" bash -c '
    set -e
    root=$1 user=$2 prepare=$3 offline=$4 command=$5 no_home=$6
    mount --rbind /dev "$root/dev"
    mount -t sysfs sysfs "$root/sys"
    mount -t tmpfs tmpfs "$root/tmp"
    enter=(chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb CI=true)
    if [ -n "$prepare" ]; then
        "${enter[@]}" HOME=/root bash -c "cd /src/project && $prepare"
    fi
    run=("${enter[@]}")
    [ "$offline" = 1 ] && run=(unshare --net "${enter[@]}")
    home=/root
    [ "$user" = root ] || home=/home/$user
    [ "$no_home" = 1 ] && home=/nonexistent
    exec "${run[@]}" HOME="$home" /usr/sbin/runuser -u "$user" -- bash -c "cd /src/project && $command"
' fresh-root "$root" "$user" "$prepare" "$offline" "$quoted" "$no_home"
rc=$?
set -e
echo "fresh-root: exit status $rc after $((SECONDS - started)) s"

# What a failed run leaves to look at: the test logs and the screenshots the checks took.
if [ $rc != 0 ]; then
    copy_out+=(build/Testing/Temporary build/screenshots build-asan/Testing/Temporary build-asan/screenshots)
fi
for path in "${copy_out[@]}"; do
    [ -e "$root/src/project/$path" ] || continue
    mkdir -p "fresh-root-out/$(dirname "$path")"
    cp -a "$root/src/project/$path" "fresh-root-out/$path" && echo "fresh-root: kept $path in fresh-root-out/"
done
exit $rc
