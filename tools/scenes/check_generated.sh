#!/usr/bin/env bash
# Regenerates every generated scene and template into a temporary folder and fails on any
# difference from what is committed under assets/ (change the generator, run it, commit both).
# usage: tools/scenes/check_generated.sh [SALVO]   (default: build/salvo)
set -euo pipefail
cd "$(dirname "$0")/../.."
salvo=${1:-build/salvo}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 tools/scenes/build_scenes.py --assets "$tmp" --salvo "$salvo" >/dev/null
status=0
while IFS= read -r f; do
  if ! cmp -s "$tmp/$f" "assets/$f"; then
    echo "assets/$f differs from what tools/scenes/build_scenes.py writes:"
    diff -u "assets/$f" "$tmp/$f" | head -n 20 || true
    status=1
  fi
done < <(cd "$tmp" && find . -type f -name '*.json' | sed 's|^\./||' | sort)
# A committed file that says it is generated but that the generator no longer writes.
for f in $(grep -l '"generated": "tools/scenes/build_scenes.py"' assets/scenes/*.json assets/templates/*.json); do
  if [ ! -f "$tmp/${f#assets/}" ]; then
    echo "$f says the generator wrote it, but the generator no longer does"
    status=1
  fi
done
[ $status -eq 0 ] && echo "generated scenes and templates match the generator"
exit $status
