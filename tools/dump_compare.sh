#!/usr/bin/env bash
# tools/dump_compare.sh [REV]: proves "behaviour unchanged". Builds REV (default: the merge-base of
# HEAD and main) in a scratch copy outside the tree, and the working tree; plays every mission
# headless with a scripted input, a fixed seed and a fixed frame time on both; compares the --dump
# files and the saved preferences byte for byte. Prints each case as same or DIFFERS; exits 1 when
# any differs.
#   BUILD=DIR      the working tree's build folder (default build; configured when missing)
#   SCRATCH=DIR    where REV is unpacked and built (default ${TMPDIR:-/tmp}/salvo-dump-compare)
#   KEEP=1         keep the run folders (their paths are printed)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

rev=${1:-$(git merge-base HEAD main)}
sha=$(git rev-parse --verify "$rev^{commit}")
scratch=${SCRATCH:-${TMPDIR:-/tmp}/salvo-dump-compare}
old_src=$scratch/$sha
new_build=${BUILD:-build}
case $new_build in /*) ;; *) new_build=$top/$new_build ;; esac
jobs=${JOBS:-4}

configure_and_build() { # SOURCE BUILD
  if [ ! -f "$2/build.ninja" ]; then
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSALVO_BENCH=OFF >/dev/null
  fi
  cmake --build "$2" -j "$jobs" --target salvo >/dev/null
}

# An exported tree, not a git worktree: nothing is registered in the repository, and a built
# revision is kept for the next comparison against it.
if [ ! -f "$old_src/.complete" ]; then
  rm -rf "$old_src"
  mkdir -p "$old_src"
  git archive "$sha" | tar -x -C "$old_src"
  touch "$old_src/.complete"
fi
echo "building $rev ($sha) in $old_src/build"
configure_and_build "$old_src" "$old_src/build"
echo "building the working tree in $new_build"
configure_and_build "$top" "$new_build"
for b in "$old_src/build" "$new_build"; do
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$b/CMakeCache.txt")
  [ "$type" = RelWithDebInfo ] || echo "note: $b is a $type build; floating point may differ from RelWithDebInfo"
done

# Each case: a name, then the salvo options after the common ones. Scripts and replays come from
# the working tree for both builds, so a script added since REV still drives the old build.
dt=0.0166666667
cases=(
  "mission1_win|--scene rocketsScene1 --input $top/assets/scripts/mission1_win.txt --frames 9850"
  "mission1_replay|--input $top/docs/replays/mission1.txt"
  "mission1_buygun3|--input $top/assets/scripts/buygun3.txt --seconds 22|cash=20000"
  "mission1_pause|--scene rocketsScene1 --input $top/assets/scripts/pause.txt --seconds 5"
  "mission2|--scene rocketsScene2 --input $top/tools/dump_inputs/mission2.txt --seconds 34"
  "mission3|--scene rocketsScene3 --input $top/tools/dump_inputs/mission3.txt --seconds 34"
  "mission4|--scene rocketsScene4 --input $top/tools/dump_inputs/mission4.txt --seconds 34"
)

out=$(mktemp -d "${TMPDIR:-/tmp}/salvo-dumps-XXXXXX")
[ -n "${KEEP:-}" ] || trap 'rm -rf "$out"' EXIT

run_case() { # SALVO DIR OPTIONS PREFS
  local salvo=$1 dir=$2 opts=$3 prefs=$4
  mkdir -p "$dir/cache" "$dir/data"
  # Own cache and data folders: no navigation mesh cached by one build is read by the other.
  export XDG_CACHE_HOME=$dir/cache XDG_DATA_HOME=$dir/data SDL_AUDIODRIVER=dummy
  if [ -n "$prefs" ]; then
    "$salvo" prefs set "${prefs%%=*}" "${prefs#*=}" --prefs "$dir/prefs.db" >/dev/null
  fi
  # shellcheck disable=SC2086
  "$salvo" --headless --seed 1 --dt $dt --prefs "$dir/prefs.db" --dump "$dir/dump.json" $opts \
    >"$dir/stdout.txt" 2>"$dir/stderr.txt"
  echo "exit $?" >"$dir/status.txt"
  "$salvo" prefs list --prefs "$dir/prefs.db" >"$dir/prefs.txt" 2>&1 || true
}

differ=0
for c in "${cases[@]}"; do
  IFS='|' read -r name opts prefs <<<"$c"
  set +e
  run_case "$old_src/build/salvo" "$out/old/$name" "$opts" "${prefs:-}"
  run_case "$new_build/salvo" "$out/new/$name" "$opts" "${prefs:-}"
  set -e
  what=""
  for f in status.txt dump.json prefs.txt; do
    cmp -s "$out/old/$name/$f" "$out/new/$name/$f" || what="$what ${f%.*}"
  done
  if [ -s "$out/old/$name/dump.json" ] && [ -z "$what" ]; then
    printf '%-18s same (%s bytes)\n' "$name" "$(wc -c <"$out/new/$name/dump.json")"
  else
    [ -s "$out/old/$name/dump.json" ] || what="$what (no dump from $rev: $(tail -n 1 "$out/old/$name/stderr.txt"))"
    printf '%-18s DIFFERS:%s\n' "$name" "$what"
    differ=1
  fi
done
[ -n "${KEEP:-}" ] && echo "runs kept in $out (old/ and new/)"
if [ $differ = 0 ]; then echo "all dumps identical to $rev"; else echo "dumps differ from $rev"; fi
exit $differ
