#!/usr/bin/env bash
# cmake --install into a scratch prefix: the executable, its assets, the desktop entry, icon and
# AppStream metadata land under it, and the installed game plays from the installed assets
# (their build list is changed here, so a game reading the source tree's would start elsewhere).
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/salvo share/salvo/assets/build.json share/applications/salvo.desktop share/metainfo/salvo.metainfo.xml \
    share/icons/hicolor/128x128/apps/salvo.png share/icons/hicolor/512x512/apps/salvo.png; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
grep -qx 'Exec=salvo' "$prefix/share/applications/salvo.desktop"
printf '{"scenes": ["MainMenu", "Splash"]}\n' >"$prefix/share/salvo/assets/build.json"
cd "$prefix" # nowhere near the source tree
SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$prefix/data" XDG_CACHE_HOME="$prefix/cache" \
    "$prefix/bin/salvo" --headless --frames 2 --dump "$prefix/out.json" 2>"$prefix/log.txt"
grep -q 'scene "MainMenu" (build index 0) started' "$prefix/log.txt" ||
    { echo "the installed game did not start from its installed assets:" >&2; cat "$prefix/log.txt" >&2; exit 1; }
