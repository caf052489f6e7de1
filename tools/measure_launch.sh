#!/usr/bin/env bash
# tools/measure_launch.sh [BUILD_DIR] [RUNS]: wall time of starting the game to the first frame
# of the main menu, as a separate process: headless, and in a window when there is a display
# (bench.sh runs it under xvfb-run). Baseline: `salvo --help`, the cost of starting the process.
# Prints one "figure|name|value|unit|baseline|target" line per measurement.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-20}
salvo=$build/salvo
[ -x "$salvo" ] || { echo "measure_launch: no $salvo; build it first" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# Median wall milliseconds of RUNS runs of a command (after one unmeasured run).
median_ms() {
    if command -v hyperfine >/dev/null; then
        hyperfine -N --warmup 1 --runs "$runs" --export-json "$tmp/h.json" -- "$*" >/dev/null 2>&1
        python3 -c 'import json,sys; print("%.1f" % (json.load(open(sys.argv[1]))["results"][0]["median"]*1000))' "$tmp/h.json"
        return
    fi
    "$@" >/dev/null 2>&1
    local times=()
    for _ in $(seq "$runs"); do
        local t0 t1
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1
        t1=$(date +%s%N)
        times+=($(( (t1 - t0) / 1000 )))
    done
    printf '%s\n' "${times[@]}" | python3 -c 'import sys,statistics; print("%.1f" % (statistics.median(int(l) for l in sys.stdin)/1000))'
}

prefs=(--prefs "$tmp/prefs.db")
base=$(median_ms "$salvo" --help)
headless=$(median_ms "$salvo" --headless "${prefs[@]}" --scene MainMenu --frames 1)
echo "figure|process launch to main menu, headless|$headless|ms|$base (salvo --help)|"
if [ -n "${DISPLAY:-}" ]; then
    windowed=$(median_ms "$salvo" "${prefs[@]}" --scene MainMenu --frames 1)
    echo "figure|process launch to first presented main menu frame, windowed|$windowed|ms|$base (salvo --help)|"
fi
