#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing.
set -euo pipefail
PKGS=(cmake ninja-build pkg-config g++ clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev
  libepoxy-dev libegl-dev libgles-dev libgl1-mesa-dri libegl1 libgles2 xvfb xauth
  libstb-dev fonts-dejavu-core libbullet-dev librecast-dev libsqlite3-dev
  nlohmann-json3-dev libglm-dev libimgui-dev python3-fonttools)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "installing: ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
