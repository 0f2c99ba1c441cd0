#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, but only those missing.
# Works as root (CI) and as a normal user with sudo; says what to do when neither can install.
# Every name is one that Debian 12 and Debian 13 both have, none bound to one release's version.
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev libwayland-dev
    libgtest-dev libgmock-dev
    fonts-ipafont-gothic
    xvfb xauth xdotool x11-utils imagemagick
    valgrind
    desktop-file-utils appstream dpkg-dev file
    libclang-rt-dev clang
    qt6-wayland weston libxcb1-dev libsm-dev
    qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
    dbus dbus-x11 at-spi2-core python3-pyatspi python3-xlib orca
    openbox wmctrl
    lintian
)
# Installed where the release has them; the checks that use them are skipped elsewhere, saying so.
# (Debian unstable no longer carries appstream-glib's validator.)
optional=(
    appstream-util
)

installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)" = installed ]; }
# Read whole first: grep -q stops reading early, and under pipefail apt-cache's broken pipe would
# make a package that is there look absent.
available() { [[ "$(apt-cache policy "$1" 2>/dev/null)" =~ Candidate:\ [^\(] ]]; }

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
# An optional package apt does not know yet is looked for again after the update, if one is due.
unknown=()
for p in "${optional[@]}"; do
    installed "$p" && continue
    if available "$p"; then missing+=("$p"); else unknown+=("$p"); fi
done

if [ ${#missing[@]} -eq 0 ]; then
    [ ${#unknown[@]} -eq 0 ] || echo "Not in this system's archive, so their checks are skipped: ${unknown[*]}"
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null || { [ -t 0 ] && command -v sudo >/dev/null 2>&1; }; then
    as_root=(sudo)
else
    cat >&2 <<MSG
These Debian packages are missing and this user cannot install them (not root, no sudo):
    ${missing[*]}
Ask an administrator to run:
    apt-get update && apt-get install -y ${missing[*]}
then run this command again.
MSG
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
absent=()
for p in "${unknown[@]}"; do
    if available "$p"; then missing+=("$p"); else absent+=("$p"); fi
done
[ ${#absent[@]} -eq 0 ] || echo "Not in this system's archive, so their checks are skipped: ${absent[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
