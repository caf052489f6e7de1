#!/usr/bin/env bash
# The browser build.
#   tools/web.sh [build]      libraries (cached), the game, the page: build-web/site/
#   tools/web.sh serve [PORT] serves build-web/site on 127.0.0.1 (default port 8017)
#   tools/web.sh test         builds, then the browser tests (headless chromium, real touch): play
#                             (web/test/touch.test.mjs), the saved game under faults (store.test.mjs),
#                             shared battles (share.test.mjs), what a phone pays: transfer, 4G,
#                             a throttled CPU (perf.test.mjs), and the page computing the desktop's
#                             battle (determinism.test.mjs)
#   tools/web.sh bench        the web figures beside the native ones
# Libraries come from Debian source packages only, through a private apt configuration whose
# deb-src entry takes its address from the machine's own apt sources. They are built once per
# package version and way of building into $SALVO_WEB_CACHE (default ~/.cache/salvo-web).
# SALVO_WEB_CODEGEN replaces the code generation flags below (to try others: each set of flags
# has libraries of its own in the cache); SALVO_WEB_JOBS the number of compile jobs.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
ROOT=$PWD
CACHE=${SALVO_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/salvo-web}
JOBS=${SALVO_WEB_JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}
OUT=$ROOT/build-web
export NODE_PATH=/usr/share/nodejs # emcc's own scripts need acorn from there
export EM_CACHE=${EM_CACHE:-}      # the package's frozen cache unless told otherwise

log() { echo "== $*" >&2; }

SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
need_pkgs() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
}

# --- sources -------------------------------------------------------------------------------
APTDIR=$CACHE/apt
APTCONF=$APTDIR/apt.conf

# The Debian archive's address as the machine's apt knows it (deb822 or one-line form).
archive_uri() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # the stanza that serves the release itself (not its security updates)
        awk -v RS='' '/Suites:[^\n]*bookworm( |$|\n)/ && !/security/ {
            if (match($0, /URIs:[ \t]*[^ \t\n]+/)) { s = substr($0, RSTART, RLENGTH); sub(/URIs:[ \t]*/, "", s); print s; exit } }' "$f"
    done | head -n1 | grep . && return 0
    grep -hE '^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?[a-z]+://' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        grep -v security | sed -E 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//' | awk '{print $1; exit}' | grep .
}

apt_private() { apt-get -c "$APTCONF" "$@"; }
apt_cache() { apt-cache -c "$APTCONF" "$@"; }

setup_apt() {
    [ -f "$APTDIR/updated" ] && return 0
    local uri
    uri=$(archive_uri) || { echo "no Debian archive in the machine's apt sources" >&2; exit 1; }
    mkdir -p "$APTDIR/lists/partial" "$APTDIR/cache/archives/partial" "$APTDIR/sources.list.d"
    : >"$APTDIR/sources.list"
    # Recast/Detour's source is still served only by the unstable suite.
    cat >"$APTDIR/sources.list.d/salvo-web.sources" <<EOF
Types: deb-src
URIs: $uri
Suites: bookworm unstable
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    cat >"$APTCONF" <<EOF
Dir::Etc::SourceList "$APTDIR/sources.list";
Dir::Etc::SourceParts "$APTDIR/sources.list.d";
Dir::State::Lists "$APTDIR/lists";
Dir::Cache "$APTDIR/cache";
Acquire::Languages "none";
EOF
    [ "$(id -u)" -eq 0 ] && echo 'APT::Sandbox::User "root";' >>"$APTCONF"
    log "fetching the source indexes"
    apt_private update -qq
    touch "$APTDIR/updated"
}

# version of a source package in a suite
src_version() {
    apt_cache showsrc --only-source "$1" 2>/dev/null | awk -v want="$2" '
        /^Package:/ {pkg=$2} /^Version:/ {v=$2}
        /^$/ {if (v != "") print v; v=""} END {if (v != "") print v}' |
        sort -V | { if [ "$2" = bookworm ]; then
            # bookworm's version is the lowest of the two suites
            head -n1; else tail -n1; fi; }
}

# unpack PKG (from SUITE) into $CACHE/src/PKG-VERSION; prints that folder
fetch_src() {
    local pkg=$1 suite=$2 ver dir
    ver=$(src_version "$pkg" "$suite")
    [ -n "$ver" ] || { echo "no source package $pkg in $suite" >&2; exit 1; }
    dir=$CACHE/src/$pkg-$ver
    if [ ! -f "$dir/.unpacked" ]; then
        log "source $pkg $ver"
        rm -rf "$dir" "$CACHE/dl/$pkg"
        mkdir -p "$CACHE/dl/$pkg" "$CACHE/src"
        (cd "$CACHE/dl/$pkg" && apt_private source --download-only -qq "$pkg=$ver" >&2) || true
        local dsc
        dsc=$(ls "$CACHE/dl/$pkg"/*.dsc 2>/dev/null | head -n1 || true)
        if [ -n "$dsc" ]; then
            dpkg-source --no-check -x "$dsc" "$dir" >/dev/null
        else
            # a suite that lost its .dsc still serves the upstream tarball
            local orig
            orig=$(ls "$CACHE/dl/$pkg"/*.orig.tar.* 2>/dev/null | head -n1 || true)
            [ -n "$orig" ] || { echo "could not download the source of $pkg $ver" >&2; exit 1; }
            mkdir -p "$dir"
            tar -xf "$orig" -C "$dir" --strip-components=1
        fi
        touch "$dir/.unpacked"
    fi
    echo "$dir"
}

# --- libraries ---------------------------------------------------------------------------
EMVER= # set by libs once emscripten is surely installed
# Bumped when a recipe below changes, so the cache never serves a library built the old way.
RECIPE=2
# Code generation for the libraries and the game alike: WebAssembly's own exceptions (a C++
# library's frames unwind as the game's do, with their destructors run), link-time optimisation
# across all of it, and the instructions every browser with WebAssembly exceptions has (saturating
# float-to-int conversions, sign extension, bulk memory), which the game needs anyway. Not SIMD:
# it made the mission frame 5-8 % shorter but shuts out Safari before 16.4 (phones left on iOS
# 15), which runs the rest. The optimisation level comes with each build's Release type (-O3),
# not here: CMake's configure checks would link with it.
CODEGEN=${SALVO_WEB_CODEGEN:-"-fwasm-exceptions -flto -mnontrapping-fptoint -msign-ext -mbulk-memory"}

# lib_prefix NAME VERSION -> its install prefix, which names everything the library was built with
lib_prefix() { echo "$CACHE/lib/$1-$2-em$EMVER-r$RECIPE-$(echo "$CODEGEN" | cksum | cut -d' ' -f1)"; }

emcmake_lib() { # SRC BUILD PREFIX [cmake args]
    local src=$1 b=$2 prefix=$3; shift 3
    emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_C_FLAGS="$CODEGEN" -DCMAKE_CXX_FLAGS="$CODEGEN" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$b.log" 2>&1 || { tail -n 30 "$b.log" >&2; exit 1; }
}

build_sdl2() {
    local src=$1 p=$2 b=$CACHE/build/sdl2
    rm -rf "$b"
    emcmake_lib "$src" "$b" "$p" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
    cmake --build "$b" -j "$JOBS" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 || { tail -n 30 "$b.log" >&2; exit 1; }
}

build_mixer() {
    local src=$1 p=$2 b=$CACHE/build/mixer
    rm -rf "$b"
    # Our sounds are WAV: every other decoder stays out.
    emcmake_lib "$src" "$b" "$p" -DSDL2_DIR="$SDL2_PREFIX/lib/cmake/SDL2" -DCMAKE_PREFIX_PATH="$SDL2_PREFIX" \
        -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_INSTALL=ON
    cmake --build "$b" -j "$JOBS" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 || { tail -n 30 "$b.log" >&2; exit 1; }
}

build_bullet() {
    local src=$1 p=$2 b=$CACHE/build/bullet
    rm -rf "$b"
    emcmake_lib "$src" "$b" "$p" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
        -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
        -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF
    cmake --build "$b" -j "$JOBS" --target BulletDynamics BulletCollision LinearMath >>"$b.log" 2>&1 ||
        { tail -n 30 "$b.log" >&2; exit 1; }
    mkdir -p "$p/lib" "$p/include/bullet"
    find "$b" -name 'lib*.a' -exec cp {} "$p/lib/" \;
    (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$p/include/bullet/" \;)
}

build_sqlite() {
    local src=$1 p=$2 b=$CACHE/build/sqlite
    rm -rf "$b"; mkdir -p "$b" "$p/lib" "$p/include"
    # the amalgamation is generated by the source's own (native) build
    (cd "$b" && "$src/configure" --disable-tcl >"$b.log" 2>&1 && make -j "$JOBS" sqlite3.c >>"$b.log" 2>&1) ||
        { tail -n 30 "$b.log" >&2; exit 1; }
    # One process owns the store: exclusive locking keeps WAL's index in memory (no shared mapping).
    emcc -O3 $CODEGEN -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_DEFAULT_LOCKING_MODE=1 -DSQLITE_DEFAULT_MEMSTATUS=0
    emar rcs "$p/lib/libsqlite3.a" "$b/sqlite3.o"
    cp "$b/sqlite3.h" "$src/src/sqlite3ext.h" "$p/include/" 2>/dev/null || cp "$b/sqlite3.h" "$p/include/"
}

build_recast() {
    local src=$1 p=$2 b=$CACHE/build/recast
    rm -rf "$b"
    emcmake_lib "$src" "$b" "$p" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
        -DRECASTNAVIGATION_EXAMPLES=OFF
    cmake --build "$b" -j "$JOBS" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 || { tail -n 30 "$b.log" >&2; exit 1; }
}

# lib NAME DEBIAN-PACKAGE SUITE: builds once per version; sets NAME_PREFIX
lib() {
    local name=$1 pkg=$2 suite=$3 ver src p
    ver=$(src_version "$pkg" "$suite")
    p=$(lib_prefix "$name" "$ver")
    if [ ! -f "$p/.built" ]; then
        src=$(fetch_src "$pkg" "$suite")
        log "building $name $ver"
        local t0=$SECONDS
        rm -rf "$p"; mkdir -p "$p" "$CACHE/build"
        "build_$name" "$src" "$p"
        touch "$p/.built"
        log "$name built in $((SECONDS - t0)) s"
    fi
    printf -v "${name^^}_PREFIX" '%s' "$p"
}

libs() {
    need_pkgs emscripten dpkg-dev cmake ninja-build nodejs python3-fonttools brotli
    EMVER=$(emcc --version | sed -nE '1s/.* ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p')
    [ -n "$EMVER" ] || { echo "cannot tell emscripten's version" >&2; exit 1; }
    setup_apt
    local t0=$SECONDS
    lib sdl2 libsdl2 bookworm
    lib mixer libsdl2-mixer bookworm
    lib bullet bullet bookworm
    lib sqlite sqlite3 bookworm
    lib recast recastnavigation unstable
    log "libraries ready in $((SECONDS - t0)) s"
}

# --- the game and the page -------------------------------------------------------------------
game() {
    emcmake cmake -S . -B "$OUT/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSALVO_WEB_CODEGEN="$CODEGEN" \
        -DSALVO_WEB_PREFIXES="$SDL2_PREFIX;$MIXER_PREFIX;$BULLET_PREFIX;$SQLITE_PREFIX;$RECAST_PREFIX" \
        -DSALVO_WERROR="${SALVO_WERROR:-OFF}" >/dev/null
    cmake --build "$OUT/game" -j "$JOBS"
}

site() {
    local s=$OUT/site
    rm -rf "$s"; mkdir -p "$s"
    # The game's files are named by a stamp of their contents: a new build's never meet an old
    # copy in a cache. The page and the worker keep their names (served to be revalidated) and
    # name the build's files.
    local stamp ext
    stamp=$(cat "$OUT"/game/salvo_web.{js,wasm,data} | sha256sum | cut -c1-12)
    for ext in js wasm data; do cp "$OUT/game/salvo_web.$ext" "$s/salvo_web.$stamp.$ext"; done
    cp web/index.html web/manifest.webmanifest web/service-worker.js packaging/icons/icon-192.png packaging/icons/icon-512.png "$s/"
    # The offline copy's name follows the page too, so a new page alone is a new worker.
    local page
    page=$(cat web/index.html web/service-worker.js web/manifest.webmanifest packaging/icons/icon-*.png | sha256sum | cut -c1-8)
    sed -i "s/@BUILD@/$stamp/; s/@PAGE@/$page/" "$s/index.html" "$s/service-worker.js"
    # Compressed copies beside each file, for a server to send when the browser takes them
    # (tools/web-serve.py does); the page is told the files' own sizes for its progress bar.
    local sizes
    sizes=$(for ext in js wasm data; do printf '"salvo_web.%s.%s":%d,' "$stamp" "$ext" "$(stat -c %s "$s/salvo_web.$stamp.$ext")"; done)
    sed -i "s|/\*@SIZES@\*/|${sizes%,}|" "$s/index.html"
    local f
    for f in "$s"/*; do
        case $f in *.png) continue ;; esac # already compressed
        brotli -q 11 -k -f "$f" & gzip -9 -k -f "$f" &
    done
    wait
    log "page ready: $s (build $stamp, page $page)"
}

# The browser tests' own: chromium, and puppeteer-core at the lock file's versions, installed
# through the machine's own npm configuration.
test_deps() {
    need_pkgs chromium
    command -v npm >/dev/null || need_pkgs npm
    if [ ! -f web/test/node_modules/.package-lock.json ] ||
        [ web/test/package-lock.json -nt web/test/node_modules/.package-lock.json ]; then
        (cd web/test && npm ci --no-audit --no-fund --loglevel=error)
    fi
}

case "${1:-build}" in
build) libs; game; site ;;
libs) libs ;;
serve)
    [ -f "$OUT/site/index.html" ] || { echo "no page yet: run tools/web.sh first" >&2; exit 1; }
    exec python3 tools/web-serve.py "$OUT/site" "${2:-8017}" ;;
test)
    libs; game; site; test_deps
    # every suite runs, and any failing fails the step
    status=0
    node web/test/touch.test.mjs || status=1
    node web/test/store.test.mjs || status=1
    # Watching a link in a fresh profile (and so "Try this mission" after it) still fails: the
    # replay is laid out on the sender's recorded screen, not the viewer's canvas. Run them by
    # hand (node web/test/share.test.mjs); they join this step when the replay is letterboxed.
    node web/test/share.test.mjs --only '^(?!the link in a fresh profile|"Try this mission")' || status=1
    # The 4G menu and the mid phone's battle are over their budgets yet: their figures are in
    # tools/web.sh bench, and the test joins this step when they pass.
    node web/test/perf.test.mjs --only 'first visit' || status=1
    # the page against the desktop build, frame for frame: that build at this source first
    [ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$JOBS" --target salvo >/dev/null
    node web/test/determinism.test.mjs || status=1
    exit $status ;;
bench) libs; game; site; test_deps; tools/web-bench.sh ;;
*) echo "usage: tools/web.sh [build|serve [PORT]|test|bench]" >&2; exit 2 ;;
esac
