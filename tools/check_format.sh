#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what the repository's .clang-format makes of it.
# Pinned to Debian bookworm's clang-format 14: other versions break lines differently.
# tools/check_format.sh --fix rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$fmt" ] || { echo "check_format: clang-format (14) is not installed" >&2; exit 1; }
"$fmt" --version | grep -q 'version 14\.' || { echo "check_format: $fmt is not version 14" >&2; exit 1; }
mode=(--dry-run -Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
git ls-files -z '*.cpp' '*.h' | xargs -0 "$fmt" "${mode[@]}"
