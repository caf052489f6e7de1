#!/usr/bin/env bash
# Installs what is missing, builds and plays. With no display nobody could watch, so the game
# plays mission 1 headless as the scripted gunner does (assets/scripts/mission1_win.txt), on a
# scratch store, and tells its story as it goes. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  ./build/salvo --headless --story --scene rocketsScene1 --dt 0.0166666667 --seconds 110 \
    --input assets/scripts/mission1_win.txt --prefs "$scratch/prefs.db" "$@"
  exit
fi
exec ./build/salvo "$@"
