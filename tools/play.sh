#!/usr/bin/env bash
# Installs what is missing, builds and plays. With no display the game runs headless
# and prints what it does. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/salvo --headless --seconds 20 "$@"
fi
exec ./build/salvo "$@"
