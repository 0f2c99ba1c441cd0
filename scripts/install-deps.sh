#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, but only those missing.
# Works as root (CI) and as a normal user with sudo; says what to do when neither can install.
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libfreetype-dev libgl-dev libwayland-dev libxcb-render0-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-ipafont-gothic
    xvfb xauth xdotool x11-utils imagemagick
    valgrind
    desktop-file-utils appstream appstream-util dpkg-dev file
    libclang-rt-14-dev clang
    qt6-wayland weston libxcb1-dev libsm-dev
    qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
    dbus dbus-x11 at-spi2-core python3-pyatspi python3-xlib orca
    openbox wmctrl
    lintian
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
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
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
