#!/usr/bin/env bash
# tools/bench.sh [BUILD_DIR]: every performance figure of the game in one run, each beside its
# baseline and target: builds (RelWithDebInfo), runs salvo_bench (3 repetitions, medians; the
# drawn frames under Xvfb with Mesa's software renderer), the reload memory test, and the
# memory and launch scripts, then prints one table. Raw results stay in BUILD_DIR/bench-results.
# MEMORY_SECONDS / MEMORY_WINDOWED_SECONDS / LAUNCH_RUNS / LAUNCH_CHAIN_RUNS / FRAME_SECONDS shorten or lengthen the
# process runs; BASE_REV is the revision the frame figures are measured beside.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
out=$build/bench-results
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)" --target salvo salvo_bench
mkdir -p "$out"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# A display for the windowed figures: the one there is, else a virtual one.
windowed() {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 2560x1200x24" "$@"; fi
}

echo "bench: salvo_bench (a few minutes)..." >&2
windowed "$build/salvo_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/salvo_bench.json" --benchmark_out_format=json >"$out/salvo_bench.txt" 2>"$out/salvo_bench.log"

echo "bench: reload memory test..." >&2
reload=PASS
if ! cmake --build "$build" -j "$(nproc)" --target salvo_tests >"$out/reload.txt" 2>&1; then
    reload="not built (see $out/reload.txt)"
elif ! "$build/salvo_tests" --gtest_filter='Missions/ReloadMemory*' >"$out/reload.txt" 2>&1; then
    reload=FAIL
fi

echo "bench: memory and launch of the executable..." >&2
windowed bash -c "tools/measure_memory.sh '$build' '${MEMORY_SECONDS:-120}' '${MEMORY_WINDOWED_SECONDS:-60}' && \
    tools/measure_launch.sh '$build' '${LAUNCH_RUNS:-20}' '${LAUNCH_CHAIN_RUNS:-10}'" >"$out/process.txt"

# A base revision's sources, unpacked and built apart once (as tools/dump_compare.sh keeps its
# revisions), with TARGET built; prints the folder.
base_build() { # REV TARGET
    local sha tree
    sha=$(git rev-parse --verify "$1^{commit}")
    tree=${SCRATCH:-${TMPDIR:-/tmp}/salvo-dump-compare}/$sha
    if [ ! -f "$tree/.complete" ]; then
        rm -rf "$tree" && mkdir -p "$tree"
        git archive "$sha" | tar -x -C "$tree" && touch "$tree/.complete"
    fi
    [ -f "$tree/build/build.ninja" ] ||
        cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$tree/build" -j "$(nproc)" --target "$2" >/dev/null
    echo "$tree"
}

# The frame figures beside the revision before the sight-line, transform and builder work.
echo "bench: frame phases under callgrind, beside ${BASE_REV:-0cb5de8}..." >&2
base_tree=$(base_build "${BASE_REV:-0cb5de8}" salvo)
tools/measure_frames.sh "$build" "$base_tree" "${FRAME_SECONDS:-60}" >>"$out/process.txt"

# The drawn mission frames (draw calls, fps) beside the revision before the batching work.
echo "bench: drawn mission frames of ${DRAWS_BASE_REV:-2e7e935}..." >&2
draws_tree=$(base_build "${DRAWS_BASE_REV:-2e7e935}" salvo_bench)
windowed "$draws_tree/build/salvo_bench" --benchmark_filter='BM_MissionDrawnFrame' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out="$out/base_drawn.json" --benchmark_out_format=json \
    >/dev/null 2>&1

# The phone-size frames beside the revision before the small-view and density work, the same
# benchmark (this tree's bench/RenderBench.cpp) built on its engine; the two run by turns.
echo "bench: phone-size frames of ${PHONE_BASE_REV:-fa0978c}..." >&2
phone_tree=$(base_build "${PHONE_BASE_REV:-fa0978c}" salvo)
if ! cmp -s bench/RenderBench.cpp "$phone_tree/bench/RenderBench.cpp"; then
    cp bench/RenderBench.cpp "$phone_tree/bench/RenderBench.cpp"
fi
cmake --build "$phone_tree/build" -j "$(nproc)" --target salvo_bench >/dev/null
for turn in 1 2 3; do
    for who in base now; do
        bin=$build/salvo_bench
        [ "$who" = base ] && bin=$phone_tree/build/salvo_bench
        windowed "$bin" --benchmark_filter='BM_MissionDrawnFramePhone/' --benchmark_min_time=3 \
            --benchmark_out="$out/phone_$who$turn.json" --benchmark_out_format=json >/dev/null 2>&1
    done
done

python3 - "$out/salvo_bench.json" "$out/process.txt" "$reload" "$out/base_drawn.json" "$out" <<'PY'
import json, sys
def medians(path):
    out = {}
    try:
        benchmarks = json.load(open(path))["benchmarks"]
    except (OSError, ValueError, KeyError):
        return out
    for b in benchmarks:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        out[b.get("run_name", b["name"])] = b
    return out
runs, base_runs = medians(sys.argv[1]), medians(sys.argv[4])
def get(name, key="real_time", runs=runs):
    b = runs.get(name)
    if b is None or b.get("error_occurred"):
        return None
    return b.get(key)
def f(v, fmt="%.3f"):
    return "n/a" if v is None else fmt % v
rows = []
def row(what, value, baseline, target="", ok=None):
    verdict = "" if ok is None else ("met" if ok else "MISSED")
    rows.append((what, value, baseline, target, verdict))

missions = ["rocketsScene1", "rocketsScene2", "rocketsScene3", "rocketsScene4"]
base = "BM_NoSceneFrameBaseline/iterations:1200/manual_time"
bp50, bp99 = get(base, "p50_ms"), get(base, "p99_ms")
for i, m in enumerate(missions):
    n = "BM_MissionFrame/%d/iterations:1200/manual_time" % i
    p50, p99 = get(n, "p50_ms"), get(n, "p99_ms")
    row("%s frame p50 / p99 ms (budget 16.7)" % m, "%s / %s" % (f(p50, "%.4f"), f(p99, "%.4f")),
        "no scene %s / %s" % (f(bp50, "%.4f"), f(bp99, "%.4f")), "p99 < 1.67", None if p99 is None else p99 < 1.67)
sx, bx = get("BM_Battle120s/iterations:3", "sim_x"), get("BM_Battle120sNoSceneBaseline/iterations:3", "sim_x")
row("120 s scripted battle, simulated s per real s", f(sx, "%.0fx"), "no scene " + f(bx, "%.0fx"), ">= 50x",
    None if sx is None else sx >= 50)
for i in range(64):
    warm = "BM_SceneLoadWarmNavCache/%d/iterations:5" % i
    if warm not in runs:
        break
    cold = "BM_SceneLoadColdNavCache/%d/iterations:3" % i
    name = runs[warm].get("label", str(i))
    w, c = get(warm), get(cold)
    mission = name.startswith("rocketsScene")
    row("load %s to first frame, ms, warm / cold mesh cache" % name, "%s / %s" % (f(w, "%.2f"), f(c, "%.2f")),
        "parse " + f(get("BM_SceneParseBaseline/%d" % i), "%.3f"), "< 200" if mission else "",
        None if not mission or w is None or c is None else max(w, c) < 200)
# Loads grow with the top-level objects: 100,000 within 5x the time of 25,000, 200,000 under 1 s.
r25, r100, r200 = (get("BM_LoadRoots/%d/iterations:2" % n) for n in (25000, 100000, 200000))
growth = None if r25 is None or r100 is None else r100 / r25
row("load 25k / 100k / 200k top-level objects, ms", "%s / %s / %s" % (f(r25, "%.0f"), f(r100, "%.0f"), f(r200, "%.0f")),
    "parse 200k " + f(get("BM_ParseRoots200000Baseline/iterations:2"), "%.0f"), "100k < 5x 25k; 200k < 1000",
    None if growth is None or r200 is None else growth < 5 and r200 < 1000)
# Cost per rocket in flight at 1000 against 100 with their smoke trails; and, trails off (the
# physics and the rockets' own logic), against the same bodies on Bullet driven directly.
few, many = get("BM_FrameWithRocketsInFlight/100/iterations:300"), get("BM_FrameWithRocketsInFlight/1000/iterations:300")
ratio = None if few is None or many is None else (many / 1000) / (few / 100)
row("rockets in flight: cost per rocket at 1000 / at 100", f(ratio, "%.2f"),
    "%s us at 100, %s us at 1000" % (f(None if few is None else few / 100), f(None if many is None else many / 1000)))
# CPU time: on a shared machine the wall clock also counts the time others' work held the core.
for n in (10, 100, 1000, 5000, 10000):
    eng = get("BM_FrameWithRocketsInFlightNoTrails/%d/iterations:300" % n, "cpu_time")
    bare = get("BM_RocketsInFlightBareBullet/%d/iterations:300" % n, "cpu_time")
    ratio = None if eng is None or bare is None else eng / bare
    row("%d rockets in flight, trails off: engine / plain Bullet, same bodies" % n, f(ratio, "%.2f"),
        "%s us / %s us a rocket" % (f(None if eng is None else eng / n), f(None if bare is None else bare / n)),
        "<= 1.15" if n >= 100 else "", None if ratio is None or n < 100 else ratio <= 1.15)
# A volley made, stepped, destroyed and removed: the engine's own share of each rocket (beyond
# Bullet's for the same bodies). A look at every body for each one added or removed would make it
# ten times as much at 10,000 as at 1,000; caches alone make it two to three times (1,000 rockets'
# parts fit in them, 10,000's do not).
share = {}
for n in (1000, 5000, 10000):
    eng = get("BM_RocketVolleyInAndOut/%d/iterations:5" % n, "cpu_time")
    bare = get("BM_RocketVolleyInAndOutBareBullet/%d/iterations:5" % n, "cpu_time")
    share[n] = None if eng is None or bare is None else (eng - bare) * 1000 / n
flat = None if share[1000] is None or share[10000] is None else share[10000] / share[1000]
row("volley in and out, engine's own us a rocket at 1,000 / 5,000 / 10,000",
    " / ".join(f(share[n], "%.1f") for n in (1000, 5000, 10000)),
    "10,000 / 1,000: " + f(flat, "%.2f"), "10,000 < 5x 1,000", None if flat is None else flat < 5)
row("launch to main menu first frame, in-process, ms", f(get("BM_LaunchToMainMenu")),
    "services, no scene " + f(get("BM_LaunchNoSceneBaseline")))
lw = "BM_LaunchWindowed/iterations:3/real_time"
row("windowed launch in-process: first presented frame / main menu, the splash's 4 s stepped in 0.1 s frames, ms", "%s / %s" % (f(get(lw, "first_present_ms"), "%.0f"),
    f(get(lw, "main_menu_ms"), "%.0f")), "window %s + renderer %s ms" % (f(get(lw, "window_ms"), "%.0f"),
    f(get(lw, "renderer_ms"), "%.0f")))
clear = get("BM_ClearOnlyFrame/real_time", "fps")
for i, m in enumerate(missions, 1):
    drawn = "BM_MissionDrawnFrame/%d/real_time" % i
    fps, base_fps = get(drawn, "fps"), get(drawn, "fps", base_runs)
    mclear = get("BM_MissionClearOnlyFrame/%d/real_time" % i, "fps")
    row("%s fps at 1280x720, software GL" % m, f(fps, "%.1f"), "base %s; clear-only %s (same mission %s)" % (
        f(base_fps, "%.1f"), f(clear, "%.0f"), f(mclear, "%.0f")), ">= base",
        None if fps is None or base_fps is None else fps >= base_fps)
    big = get("BM_MissionDrawnFrameBigViewsOnly/%d/real_time" % i)
    t = get(drawn)
    share = None if big is None or t is None or t <= 0 else max(0.0, (t - big) / t)
    row("%s top view and radar: share of the drawn frame" % m, f(None if share is None else 100 * share, "%.0f%%"),
        "frame %s ms, without them %s ms" % (f(t, "%.2f"), f(big, "%.2f")), "<= 10%",
        None if share is None else share <= 0.10)
    row("%s most triangles in a frame" % m, f(get(drawn, "max_triangles"), "%.0f"), "", "<= 100000",
        None if get(drawn, "max_triangles") is None else get(drawn, "max_triangles") <= 100000)
    most = get(drawn, "max_draws")
    row("%s most draw calls in a frame" % m, f(most, "%.0f"), "base %s (its last frame)" % f(
        get(drawn, "draws", base_runs), "%.0f"), "<= 150", None if most is None else most <= 150)
for i, m in enumerate(missions, 1):
    drawn = "BM_MissionDrawnFramePhone/%d/real_time" % i
    big, t = get("BM_MissionDrawnFramePhoneBigViewsOnly/%d/real_time" % i), get(drawn)
    share = None if big is None or t is None or t <= 0 else max(0.0, (t - big) / t)
    px = get(drawn, "scene_pixels")
    row("%s at 2532x1170, 460 ppi: top view and radar, share of the drawn frame" % m,
        f(None if share is None else 100 * share, "%.0f%%"), "frame %s ms (%s fps), without them %s ms; 3D at %s Mpx" % (
            f(t, "%.2f"), f(get(drawn, "fps"), "%.1f"), f(big, "%.2f"), f(None if px is None else px / 1e6, "%.2f")),
        "<= 10%", None if share is None else share <= 0.10)
# fps at the phone's size: the median of three turns each, this build against the base's.
def phone_fps(who, i):
    got = []
    for turn in (1, 2, 3):
        v = get("BM_MissionDrawnFramePhone/%d/real_time" % i, "fps", medians("%s/phone_%s%d.json" % (sys.argv[5], who, turn)))
        if v is not None:
            got.append(v)
    return sorted(got)[len(got) // 2] if got else None
for i, m in enumerate(missions, 1):
    now, was = phone_fps("now", i), phone_fps("base", i)
    ratio = None if now is None or was is None or was <= 0 else now / was
    row("%s at 2532x1170, 460 ppi: fps, this build / base" % m, f(ratio, "%.2fx"),
        "%s fps against %s (fa0978c), by turns" % (f(now, "%.1f"), f(was, "%.1f")), ">= 1.5x",
        None if ratio is None else ratio >= 1.5)
lim, conv = get("BM_MixBlockLimited"), get("BM_MixBlockConversionBaseline")
row("mix limiter, one 1024-frame block (23 ms), us", f(lim, "%.1f"), "16-bit conversion alone " + f(conv, "%.1f"),
    "< 460", None if lim is None else lim < 460)
for line in open(sys.argv[2]):
    if line.startswith("figure|"):
        _, what, value, unit, baseline, target = line.rstrip("\n").split("|")
        ok = None
        if target.startswith("< "):
            ok = float(value) < float(target[2:])
        elif target.startswith("<= "):
            ok = float(value) <= float(target[3:])
        row("%s, %s" % (what, unit), value, baseline, target, ok)
row("live heap over 20 reloads of each mission (gtest)", sys.argv[3], "reload 5", "no growth", sys.argv[3] == "PASS")

widths = [max(len(r[k]) for r in rows + [("figure", "value", "baseline", "target", "")]) for k in range(5)]
fmt = "  ".join("%%-%ds" % w for w in widths)
print(fmt % ("figure", "value", "baseline", "target", ""))
print(fmt % tuple("-" * w for w in widths))
for r in rows:
    print(fmt % r)
PY
