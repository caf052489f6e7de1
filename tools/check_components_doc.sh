#!/usr/bin/env bash
# Fails when docs/COMPONENTS.md is not what `salvo --types=md` prints: a registration changed
# (a component, a field, a default, a description) and the page was not written again.
# usage: tools/check_components_doc.sh [SALVO]   (default: build/salvo)
# To write it: build/salvo --types=md > docs/COMPONENTS.md
set -euo pipefail
cd "$(dirname "$0")/.."
salvo=${1:-build/salvo}
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
"$salvo" --types=md >"$tmp"
if ! cmp -s "$tmp" docs/COMPONENTS.md; then
  echo "docs/COMPONENTS.md differs from what $salvo --types=md prints (write it again with it and commit):"
  diff -u docs/COMPONENTS.md "$tmp" | head -n 40 || true
  exit 1
fi
echo "docs/COMPONENTS.md matches the registrations"
