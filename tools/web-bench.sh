#!/usr/bin/env bash
# The web figures beside the native ones, in one run (tools/web.sh bench builds first):
#  1. a mission's simulated frame, headless: wasm under node against the native executable;
#  2. the page's transfer size, each file as the server sends it (its brotli copy);
#  3. page load to the first frame and to the first main-menu frame in headless chromium;
#  4. what a phone pays: a first visit, the menu on emulated 4G, a battle's frame script time
#     throttled 4x beside unthrottled (web/test/perf.test.mjs --bench).
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_AUDIODRIVER=dummy NODE_PATH=/usr/share/nodejs
[ -x build/salvo ] || tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
scene=${SCENE:-rocketsScene1}
# Ten minutes of play: a shorter run ends before the wasm engine has compiled the hot code
# optimised (a minute is over in a third of a second), and its frames measure the baseline code.
seconds=${SECONDS_SIMULATED:-600}
run="--headless --scene $scene --seconds $seconds --profile --prefs"

frame() { # prints p50 and p99 of the whole frame of a profile
    awk '/whole frame/ {print $3, $4; exit}'
}
echo "== $scene, $seconds s simulated at 60 frames a second, headless (ms a frame: p50 p99; wall time of the run)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
t0=$(date +%s.%N); native=$(build/salvo $run "$tmp/n.db" 2>/dev/null | frame); t1=$(date +%s.%N)
wasm=$(cd build-web/game && node --no-experimental-fetch salvo_node.js $run "$tmp/w.db" 2>/dev/null | frame); t2=$(date +%s.%N)
printf '  native  %s ms  (%.2f s)\n  wasm    %s ms  (%.2f s)\n' "$native" "$(echo "$t1 - $t0" | bc)" "$wasm" "$(echo "$t2 - $t1" | bc)"
awk -v n="${native%% *}" -v w="${wasm%% *}" 'BEGIN { printf "  wasm / native (p50): %.2fx (goal: at most 2x)\n", w / n }'
# The profile reads the clock 14 times a frame, which costs about 110 ns a read under node against
# 30 natively: the same frames unprofiled, from the run's time less that of a run of no frames,
# over five times as long (the first frames, before the wasm is optimised, are counted here).
plain() { # COMMAND...: seconds a frame of an unprofiled run
    local a b c long=$((seconds * 5))
    a=$(date +%s.%N); "$@" --seconds 0 --prefs "$tmp/p.db" >/dev/null 2>&1; b=$(date +%s.%N)
    "$@" --seconds "$long" --prefs "$tmp/p.db" >/dev/null 2>&1; c=$(date +%s.%N)
    echo "($c - $b - ($b - $a)) / ($long * 60)" | bc -l
}
nplain=$(plain build/salvo --headless --scene "$scene")
wplain=$(cd build-web/game && plain node --no-experimental-fetch salvo_node.js --headless --scene "$scene")
awk -v n="$nplain" -v w="$wplain" 'BEGIN { printf "  unprofiled, host included: native %.4f ms, wasm %.4f ms a frame: %.2fx\n", n * 1000, w * 1000, w / n }'

# The missions in play: the scripted gunner wins each natively, and its presses are replayed by
# both builds (the same rockets, near enough the same hits: the cash is printed beside). These runs
# are short, so node compiles all the wasm optimised from the start (--no-liftoff), as the page
# runs its hot code once the first seconds of play are over.
echo "== the missions played by the scripted gunner's presses (ms a frame: p50 p99; cash won)"
[ -x build/salvo_gunner ] || tools/build.sh build >/dev/null
cash() { python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("select value from prefs where key = ?", ("cash",)).fetchone()[0])' "$1"; }
# WASM_BUILDS: other builds of salvo_node (folders, each built with other code generation flags)
# measured in the same run, each mission's ratios side by side.
builds=${WASM_BUILDS:-build-web/game}
for m in 1 2 3 4; do
    build/salvo_gunner --mission "$m" --script "$tmp/g$m.txt" >/dev/null
    end=$(awk 'END { printf "%d", $1 + 5 }' "$tmp/g$m.txt")
    play="--headless --scene rocketsScene$m --input $tmp/g$m.txt --seconds $end --profile --prefs"
    n=$(build/salvo $play "$tmp/gn$m.db" 2>/dev/null | frame)
    for b in $builds; do
        w=$(cd "$b" && node --no-liftoff --no-experimental-fetch salvo_node.js $play "$tmp/gw$m.db" 2>/dev/null | frame)
        awk -v m="$m" -v b="$b" -v n="$n" -v w="$w" -v nc="$(cash "$tmp/gn$m.db")" -v wc="$(cash "$tmp/gw$m.db")" 'BEGIN {
            split(n, a, " "); split(w, x, " ")
            printf "  mission %d: native %s %s (%d), %s %s %s (%d): %.2fx p50, %.2fx p99\n", m, a[1], a[2], nc, b, x[1], x[2], wc, x[1] / a[1], x[2] / a[2] }'
        rm -f "$tmp/gw$m.db"
    done
done

echo "== transfer size of the page (as served: brotli where the site has a copy)"
total=0
for f in build-web/site/*; do
    case $f in *.br | *.gz) continue ;; esac
    raw=$(stat -c %s "$f"); sent=$raw; [ -f "$f.br" ] && sent=$(stat -c %s "$f.br"); total=$((total + sent))
    printf '  %-30s %9d -> %9d bytes\n' "$(basename "$f")" "$raw" "$sent"
done
awk -v t="$total" 'BEGIN { printf "  total %.2f MB (goal: at most 2.5 MB)\n", t / 1e6 }'

echo "== page load in headless chromium (software WebGL)"
node web/test/touch.test.mjs --bench

echo "== what a phone pays (headless chromium)"
node web/test/perf.test.mjs --bench
