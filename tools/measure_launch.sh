#!/usr/bin/env bash
# tools/measure_launch.sh [BUILD_DIR] [RUNS] [CHAIN_RUNS]: wall time of starting the game to the
# first frame of the main menu, as a separate process: headless, and in a window when there is a
# display (bench.sh runs it under xvfb-run). Baseline: `salvo --help`, the cost of starting the
# process. In a window also the launch as a player has it: from the boot scene through the
# splash in real time to the first shown frame of the main menu, less the splash's designed
# 4 s (CHAIN_RUNS runs, default 10, of about 4.3 s each).
# Prints one "figure|name|value|unit|baseline|target" line per measurement.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-20}
chain_runs=${3:-10}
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

# Median milliseconds of RUNS runs (after one unmeasured run) from starting a process to its
# "until:" log line, which says when its --until scene was first shown (the steady clock is the
# one both read), less LESS_MS: the time to the first frame, not the teardown after it.
until_ms() {
    python3 - "$@" <<'PY'
import re, statistics, subprocess, sys, time
runs, less, cmd = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3:]
times = []
for i in range(runs + 1):
    t0 = time.monotonic() * 1000
    p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    m = re.search(r"reached at steady clock ([0-9.]+) ms", p.stderr)
    if p.returncode != 0 or not m:
        sys.exit("measure_launch: no \"until\" line from " + " ".join(cmd) + "\n" + p.stderr[-500:])
    if i:
        times.append(float(m.group(1)) - t0 - less)
print("%.1f" % statistics.median(times))
PY
}

prefs=(--prefs "$tmp/prefs.db")
base=$(median_ms "$salvo" --help)
headless=$(median_ms "$salvo" --headless "${prefs[@]}" --scene MainMenu --frames 1)
echo "figure|process launch to main menu, headless|$headless|ms|$base (salvo --help)|"
if [ -n "${DISPLAY:-}" ]; then
    windowed=$(until_ms "$runs" 0 "$salvo" "${prefs[@]}" --scene MainMenu --until MainMenu)
    echo "figure|process launch to first presented main menu frame, windowed|$windowed|ms|$base (salvo --help)|"
    chain=$(until_ms "$chain_runs" 4000 "$salvo" "${prefs[@]}" --until MainMenu)
    echo "figure|process launch through boot and splash to the first shown main menu frame, windowed, less the splash's 4 s|$chain|ms|$base (salvo --help)|<= 250"
fi
