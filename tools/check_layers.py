#!/usr/bin/env python3
"""The layering rules, checked: every #include in the sources, and with --build the include
paths the build gives each file.

- Game folders include engine/ headers (not its backends), packs/, common/, their own folder
  and the standard library: never another game folder. What more than one of them needs (the
  key table, the shots, the health component, the fire station, the interfaces one folder
  implements for another) is in common/, which includes no game folder.
- engine/ includes no game folder, no packs/ and nothing from app/; its core folders include no
  backend and, of libraries, only the standard one (nlohmann in engine/scene/SceneData.cpp, the
  one JSON file).
- The engine's folders are layered (LAYERS, bottom first): a file includes its own folder and
  the layers below its own, never a sibling of its layer nor a layer above. The engine's
  assembly (the files that build the engine and its world from every folder, as CMakeLists.txt
  lists them in SALVO_ASSEMBLY_SRC) sits above them all, and the backends above that.
- packs/ include engine/ (not its backends), packs/ and the standard library.
- A backend folder includes its own library and the system's headers, and no other backend's
  library.
- With --build DIR: the compile commands give game, packs and core engine files no include
  path beyond the source tree.

usage: check_layers.py [--root DIR] [--build DIR]   (exit status 1 on any breach, one line each)
"""

import argparse
import json
import os
import re
import sys

GAME = ("artillery", "targets", "flow", "hud", "ads")
# What the game folders share; below all of them.
COMMON = "common"
BACKENDS = ("sdl", "gl", "bullet", "recast", "sqlite", "imgui", "null", "web")
# What each backend's library headers look like; a backend may include only its own.
LIBRARIES = {
    "sdl": r"SDL[^/]*\.h|SDL2/",
    "gl": r"epoxy/|GL/|GLES\d?/|EGL/|stb_[a-z_]+\.h",
    "bullet": r"bt[A-Z]\w*\.h|LinearMath/|BulletCollision/|BulletDynamics/",
    "recast": r"recastnavigation/",
    "sqlite": r"sqlite3\.h",
    "imgui": r"imgui[^/]*\.h",
    "web": r"emscripten(\.h|/)",
}
# The engine's folders, bottom first; folders of one layer know nothing of each other.
LAYERS = (
    ("core",),  # objects, components, handles, maths, time, the log; Engine.h names the services
    ("platform", "prefs", "audio", "physics"),
    ("scene",),  # scene data, templates, building and loading, asset names
    ("input",),  # the frame's input, scripts and recordings (asset-safe names from scene)
    ("ui",),
    ("render",),  # cameras draw into UI rectangles
    ("navigation",),  # built from physics colliders and render meshes, per loaded scene
)
# The files of engine/core that put the engine together from every folder, above every layer,
# are the ones CMakeLists.txt builds as the assembly (SALVO_ASSEMBLY_SRC): one list for both.
ASSEMBLY_LIST = re.compile(r"^set\(SALVO_ASSEMBLY_SRC\b([^)]*)\)", re.M)


def assembly_of(root):
    """The assembly's files, as the build lists them."""
    try:
        with open(os.path.join(root, "CMakeLists.txt")) as f:
            m = ASSEMBLY_LIST.search(f.read())
    except OSError as e:
        sys.exit("check_layers.py: %s" % e)
    if not m or not m.group(1).split():
        sys.exit("check_layers.py: CMakeLists.txt lists no SALVO_ASSEMBLY_SRC")
    return frozenset("engine/core/" + name for name in m.group(1).split())


RANK = {folder: n for n, layer in enumerate(LAYERS) for folder in layer}
# The backends that reach another's library on purpose: the window makes the GL context, the
# inspector draws with ImGui's SDL and GL backends.
ALSO = {"sdl": ("gl",), "imgui": ("sdl",)}
STD = set("""algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath compare complex concepts condition_variable coroutine csetjmp csignal cstdarg
cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected filesystem
format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch
limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
regex scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
unordered_set utility valarray variant vector version""".split())
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(rel):
    parts = rel.split("/")
    if parts[0] == "engine" and len(parts) > 2:
        return "engine/" + parts[1]
    return parts[0]


def breach(rel, quoted, name, assembly):
    """Why this include breaks the rules, or None."""
    where = folder_of(rel)
    top = name.split("/")[0]
    if where in GAME or where in (COMMON, "packs"):
        if quoted:
            if top == "engine":
                sub = name.split("/")[1] if "/" in name else ""
                return "a game or pack file includes the %s backend" % sub if sub in BACKENDS else None
            if top == "packs" or (where != "packs" and top in (COMMON, where)):
                return None
            if where == COMMON and top in GAME:
                return "common/ includes %s/: it is below every game folder" % top
            if where in GAME and top in GAME:
                return "%s/ includes %s/: game folders share only through common/" % (where, top)
            return "%s may include engine/, packs/%s and the standard library" % (
                "packs/" if where == "packs" else "game code", "" if where == "packs" else ", common/")
        return None if name in STD else "not a standard library header"
    if where.startswith("engine/"):
        sub = where.split("/")[1]
        if quoted:
            if top in GAME or top in (COMMON, "packs", "app"):
                return "engine/ includes %s/" % top
            to = name.split("/")[1] if top == "engine" and name.count("/") >= 2 else None
            if sub not in BACKENDS and to in BACKENDS:
                return "the core engine includes a backend"
            if sub in RANK and to in RANK and to != sub and rel not in assembly:
                if RANK[to] == RANK[sub]:
                    return "engine/%s/ includes engine/%s/, a folder of its own layer" % (sub, to)
                if RANK[to] > RANK[sub]:
                    return "engine/%s/ includes engine/%s/, a layer above it" % (sub, to)
            return None
        if sub in BACKENDS:
            for lib, pattern in LIBRARIES.items():
                if re.match(pattern, name) and lib != sub and lib not in ALSO.get(sub, ()):
                    return "the %s backend includes the %s library" % (sub, lib)
            return None
        if name == "nlohmann/json.hpp":
            return None if rel == "engine/scene/SceneData.cpp" else "JSON is parsed in engine/scene/SceneData.cpp only"
        return None if name in STD else "not a standard library header"
    return None  # app/, tests/, bench/, fuzz/, tools/ choose and test the backends


def scan(root):
    assembly = assembly_of(root)
    found = []
    for top in GAME + (COMMON, "packs", "engine"):
        base = os.path.join(root, top)
        for d, _, files in os.walk(base):
            for f in sorted(files):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(d, f)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, errors="replace") as fh:
                    for n, line in enumerate(fh, 1):
                        m = INCLUDE.match(line)
                        if m:
                            why = breach(rel, m.group(1) == '"', m.group(2), assembly)
                            if why:
                                found.append("%s:%d: #include %s%s%s: %s" % (rel, n, m.group(1), m.group(2),
                                                                          ">" if m.group(1) == "<" else '"', why))
    return found


def include_paths(root, build):
    found = []
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    root = os.path.realpath(root)
    for c in commands:
        path = os.path.realpath(c["file"])
        if not path.startswith(root + os.sep):
            continue
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        where = folder_of(rel)
        if not (where in GAME or where in (COMMON, "packs") or (where.startswith("engine/") and where.split("/")[1] not in BACKENDS)):
            continue
        for d in re.findall(r"(?:-I|-isystem\s+)(\S+)", c.get("command", " ".join(c.get("arguments", [])))):
            if os.path.realpath(d) != root:
                found.append("%s: the build gives it the include path %s" % (rel, d))
    return found


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--build", help="a configured build folder (its compile_commands.json)")
    args = ap.parse_args(argv)
    found = scan(args.root)
    if args.build:
        found += include_paths(args.root, args.build)
    for line in found:
        print(line)
    if not found:
        print("layering holds")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
