#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: a normal build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzz target.
# The browser build is built and played in headless chromium by real touch.
# --quick runs the normal build's tests only. Among the tests, SceneGenerator.* regenerates every
# generated scene and template into a temporary folder and fails on any difference with assets/,
# and Layering.* checks who includes what.
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_AUDIODRIVER=dummy
tools/deps.sh
werror=OFF; [ -n "${CI:-}" ] && werror=ON
tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSALVO_WERROR=$werror
(cd build && ctest --output-on-failure -j "$(nproc)")
[ "${1:-}" = "--quick" ] && exit 0

echo "== the browser build, and its tests in headless chromium by real touch"
SALVO_WERROR=$werror tools/web.sh test

echo "== sanitizers (ASan + UBSan)"
tools/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DSALVO_SANITIZE=ON -DSALVO_BENCH=OFF
# Tests that open a window (the suites built on tests/support/GlRig.h, and those that call
# Window::open themselves): the software GL driver and the window system leak by design at exit,
# so leak checking is off for them alone (address and undefined-behaviour checks stay on).
# The suites are found from the files that open one, so a new one cannot be missed.
gl_suites=$(grep -lE 'GlRig\.h|Window::open\(' -r tests --include='*.cpp' | xargs sed -n 's/^TEST\(_F\|_P\)\?(\([A-Za-z0-9_]*\),.*/\2/p' | sort -u | paste -sd'|')
gl_tests="^(${gl_suites})\\."
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$(nproc)" -E "$gl_tests")
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$(nproc)" -R "$gl_tests")

echo "== soak: the four missions in turn for 30 minutes of game time, under the sanitizers"
(cd build-asan && SALVO_SOAK_SECONDS="${SOAK_SECONDS:-1800}" ASAN_OPTIONS=detect_leaks=1 \
  ./salvo_tests --gtest_filter='Soak.*')

echo "== fuzzing"
[ -f build-fuzz/build.ninja ] || CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSALVO_FUZZ=ON -DSALVO_BENCH=OFF >/dev/null
targets=$(for s in fuzz/*.cpp; do basename "$s" .cpp; done)
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$(nproc)" --target $targets
for f in build-fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/${name#fuzz_}
  mkdir -p "build-fuzz/corpus-$name"
  echo "-- $name"
  # The store's fuzzer writes a database a run: in memory it makes a hundred times the runs.
  tmp=${TMPDIR:-/tmp}; [ -w /dev/shm ] && tmp=/dev/shm
  TMPDIR=$tmp "$f" -max_total_time="${FUZZ_SECONDS:-30}" -print_final_stats=1 "build-fuzz/corpus-$name" "$corpus" 2>&1 | tail -n 5
done
echo "all test stages passed"
