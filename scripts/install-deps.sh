#!/usr/bin/env bash
# Installs whatever Quellor needs to build, run and test on Debian 12. Idempotent.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 qt6-qpa-plugins libxcb1-dev libxcb-xkb-dev
  libpng-dev zlib1g-dev libjpeg-dev
  fonts-wqy-microhei python3-fonttools libfontconfig-dev
  googletest libgtest-dev libgmock-dev
  xvfb xdotool x11-utils x11-apps imagemagick openbox trayer
  xfce4-panel xfconf
  dbus dbus-daemon libdbus-1-dev python3-dbus python3-gi python3-dbusmock
  faketime procps
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
