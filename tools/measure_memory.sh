#!/usr/bin/env bash
# tools/measure_memory.sh [BUILD_DIR] [SECONDS] [WINDOWED_SECONDS]: peak resident memory
# (/usr/bin/time -v) of the first mission played by its scripted winner, headless for SECONDS
# (default 120) and, when there is a display (bench.sh runs it under xvfb-run), in a window for
# WINDOWED_SECONDS (default 60; a window runs in real time). Baseline: the same process on the
# empty EngineCheck scene; and, of the windowed run, the game's own heap beside the driver's and
# the libraries' share. Prints one "figure|name|value|unit|baseline|target" line each.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
seconds=${2:-120}
windowed_seconds=${3:-60}
salvo=$build/salvo
[ -x "$salvo" ] || { echo "measure_memory: no $salvo; build it first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "measure_memory: needs /usr/bin/time (GNU time)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
script=assets/scripts/mission1_win.txt

# Peak RSS in MB of a command.
peak_mb() {
    /usr/bin/time -v -o "$tmp/time.txt" "$@" >"$tmp/out.txt" 2>&1 || {
        echo "measure_memory: failed: $*" >&2
        tail -5 "$tmp/out.txt" >&2
        return 1
    }
    awk -F: '/Maximum resident set size/ { printf "%.1f\n", $2 / 1024 }' "$tmp/time.txt"
}

prefs=(--prefs "$tmp/prefs.db")
base=$(peak_mb "$salvo" --headless "${prefs[@]}" --scene EngineCheck --frames 60)
mission=$(peak_mb "$salvo" --headless "${prefs[@]}" --scene rocketsScene1 --input "$script" --seconds "$seconds")
echo "figure|peak RSS, rocketsScene1 ${seconds} s headless|$mission|MB|$base (EngineCheck)|< 80"
if [ -n "${DISPLAY:-}" ]; then
    base=$(peak_mb "$salvo" "${prefs[@]}" --scene EngineCheck --dt 0.0166666667 --frames 60)
    mission=$(peak_mb "$salvo" "${prefs[@]}" --scene rocketsScene1 --input "$script" --dt 0.0166666667 \
        --seconds "$windowed_seconds" --profile)
    echo "figure|peak RSS, rocketsScene1 ${windowed_seconds} s windowed|$mission|MB|$base (EngineCheck)|< 150"
    # The same run's own count (--profile): the bytes the game's code holds through operator new,
    # apart from what the GL driver allocates through it, and the rest of the heap by malloc.
    own=$(sed -n "s/^profile: the game's own heap, at most \([0-9.]*\) MB.*/\1/p" "$tmp/out.txt")
    rest=$(sed -n "s/^profile: the rest of the heap.*at most \([0-9.]*\) MB.*/\1/p" "$tmp/out.txt")
    [ -n "$own" ] || { echo "measure_memory: no heap count in the profile (a sanitizer build?)" >&2; exit 1; }
    echo "figure|the game's own heap, rocketsScene1 ${windowed_seconds} s windowed|$own|MB|GL driver and system libraries ${rest:-?} MB more|< 40"
    # The renderer's textures, every mip level counted. Baseline: 33 textures, 16.7 MB in the
    # first mission entered through the menus (an RGBA atlas with every level; menu art kept).
    tex=$(sed -n "s/^  GL textures after the first frame: at most \([0-9.]*\) MB in \([0-9]*\)/\1 MB in \2/p" "$tmp/out.txt" | tail -1)
    echo "figure|GL textures, rocketsScene1 windowed|${tex% MB in *}|MB|16.7 (33 textures; now ${tex#* MB in })|<= 8.4"
fi
