#!/usr/bin/env bash
# tools/measure_frames.sh [BUILD_DIR] [BASE_TREE] [SECONDS]: where each mission's frames go, in
# instructions (callgrind counts them the same whatever else the machine runs), for this build
# beside a base revision's (BASE_TREE: its sources, with its salvo built in BASE_TREE/build and
# played on its own assets; default none; bench.sh builds the revision before the frame work).
# Each mission is played headless by the scripted gunner for SECONDS (default 60) of game time.
# Per mission: the game's physics ticks against the physics step of the same run, the frame
# ticks and late work against the base build's, and the most heap allocations of any frame of
# a 120 s battle but its first (the executable's own count: operator new, Bullet's blocks
# included; a base build before that counted operator new only). Prints "figure|name|value|unit|baseline|target".
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
base=${2:-}
base_salvo=${base:+$base/build/salvo}
seconds=${3:-60}
command -v valgrind >/dev/null || { echo "measure_frames: needs valgrind" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
script=assets/scripts/mission1_win.txt
missions=(rocketsScene1 rocketsScene2 rocketsScene3 rocketsScene4)

# Inclusive instructions of the frame phases of one run: physics ticks, physics step, frame
# ticks, late work.
phases() { # TREE SALVO MISSION OUT
    valgrind --tool=callgrind --callgrind-out-file="$4.cg" "$2" --headless --scene "$3" --seconds "$seconds" \
        --seed 7 --ads off --prefs "$4.db" --assets "$1/assets" --input "$1/$script" >/dev/null 2>&1 || true
    callgrind_annotate --inclusive=yes --threshold=100 "$4.cg" 2>/dev/null | python3 -c '
import re, sys
want = {"ticks": r"World::runPhysicsTicks\(\)", "step": r"Bullet\w*::step\(float\)",
        "frame": r"World::runFrameTicks\(\)", "late": r"World::runLateWork\(\)"}
got = {}
for line in sys.stdin:
    m = re.match(r"\s*([0-9,]+) \(", line)
    if not m or " => " in line or "*" in line[:30]:
        continue
    for k, pat in want.items():
        if re.search(pat + r" \[", line):
            got[k] = max(got.get(k, 0), int(m.group(1).replace(",", "")))
print(" ".join(str(got.get(k, 0)) for k in want))' >"$4.txt"
}

# The most in any frame after the mission's first (a build that does not say so: the most in a
# steady frame, after the settling ones).
max_allocations() { # TREE SALVO MISSION
    "$2" --headless --scene "$3" --seconds 120 --seed 7 --ads off --prefs "$tmp/alloc-$3.db" --assets "$1/assets" \
        --input "$1/$script" --profile 2>/dev/null | awk -v scene="\"$3\"" '
        /^profile: scene/ { mine = ($3 == scene",") }
        mine && /heap allocations per frame/ { gsub(",", ""); steady = $NF }
        mine && /heap allocations in any frame after/ { every = $NF }
        END { print (every != "" ? every : steady) }'
}

for m in "${missions[@]}"; do
    phases . "$build/salvo" "$m" "$tmp/new-$m" &
    [ -n "$base" ] && phases "$base" "$base_salvo" "$m" "$tmp/base-$m" &
    wait
done

for m in "${missions[@]}"; do
    read -r ticks step frame late <"$tmp/new-$m.txt"
    echo "figure|$m game physics ticks / physics step, ${seconds} s|$(python3 -c "print('%.2f' % ($ticks / max($step, 1)))")|ratio|ticks ${ticks} / step ${step} instructions|< 0.5"
    if [ -n "$base" ]; then
        read -r bticks bstep bframe blate <"$tmp/base-$m.txt"
        echo "figure|$m frame ticks + late work, this build / base, ${seconds} s|$(python3 -c "print('%.2f' % (($frame + $late) / max($bframe + $blate, 1)))")|ratio|base $((bframe + blate)), now $((frame + late)) instructions; base physics ticks / step $(python3 -c "print('%.2f' % ($bticks / max($bstep, 1)))")|< 0.5"
    fi
    now=$(max_allocations . "$build/salvo" "$m")
    was=n/a
    [ -n "$base" ] && was=$(max_allocations "$base" "$base_salvo" "$m")
    echo "figure|$m most heap allocations in one frame after the first, 120 s scripted battle|$now|allocations|base build $was (issue 19: 229-369 in missions 2-4 before pools)|<= 0"
done
