#!/usr/bin/env python3
"""Plays one input script on the desktop build and on the browser build and reports the first
frame, object and field where their states part.

  tools/digest_compare.py [--host page|node] [--keep DIR] CASE
  tools/digest_compare.py [--host page|node] [--keep DIR] -- SALVO-OPTIONS...

CASE is one of dump_compare.sh's: mission1_win, mission1_replay, mission2, mission3, mission4
(the script and the run's length); or give the options yourself (--input SCRIPT and the rest).
Both builds run with --seed 1, a fixed frame time, a 1280x720 screen at 160 dpi, a fresh store
and write --digest (a hash of the whole state at the start of every frame). Where the hashes
part, both run again to that frame with --digest-detail, and the items that differ are listed.
The final --dump files and the cash are compared too. Exits 0 when the runs agree, 1 when
they part, 2 when a run fails.

  --host page   the page in headless chromium (default; tools/web.sh build first)
  --host node   the same wasm under node (salvo_node.js): quicker, no page, no rendering
  --native DIR  the desktop build's folder (default build)
"""
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DT = "0.0166666667"
CASES = {
    "mission1_win": ["--scene", "rocketsScene1", "--input", "assets/scripts/mission1_win.txt", "--frames", "9850"],
    "mission1_replay": ["--input", "docs/replays/mission1.txt"],
    "mission2": ["--scene", "rocketsScene2", "--input", "tools/dump_inputs/mission2.txt", "--seconds", "34"],
    "mission3": ["--scene", "rocketsScene3", "--input", "tools/dump_inputs/mission3.txt", "--seconds", "34"],
    "mission4": ["--scene", "rocketsScene4", "--input", "tools/dump_inputs/mission4.txt", "--seconds", "34"],
}
COMMON = ["--seed", "1", "--dt", DT, "--size", "1280x720", "--dpi", "160"]


def run_native(build, opts, out, detail=None):
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(out, "cache"), XDG_DATA_HOME=os.path.join(out, "data"),
               SDL_AUDIODRIVER="dummy")
    extra = ["--digest-detail", str(detail)] if detail is not None else []
    cmd = [os.path.join(build, "salvo"), "--headless", *COMMON, "--prefs", os.path.join(out, "prefs.db"),
           "--digest", os.path.join(out, "digest.txt"), "--dump", os.path.join(out, "dump.json"), *opts, *extra]
    return subprocess.run(cmd, env=env, capture_output=True, text=True)


def run_node(opts, out, detail=None):
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(out, "cache"), XDG_DATA_HOME=os.path.join(out, "data"),
               NODE_PATH="/usr/share/nodejs")
    extra = ["--digest-detail", str(detail)] if detail is not None else []
    cmd = ["node", "--no-experimental-fetch", os.path.join(TOP, "build-web", "game", "salvo_node.js"), "--headless",
           *COMMON, "--prefs", os.path.join(out, "prefs.db"), "--digest", os.path.join(out, "digest.txt"),
           "--dump", os.path.join(out, "dump.json"), *opts, *extra]
    return subprocess.run(cmd, env=env, capture_output=True, text=True)


def run_page(opts, out, detail=None):
    """The page plays with a window (WebGL), as a player's does; its files live in the page."""
    os.makedirs(out, exist_ok=True)
    opts = list(opts)
    play = ["node", os.path.join(TOP, "web", "test", "play.mjs")]
    if "--input" in opts:
        i = opts.index("--input") + 1
        play += ["--in", f"{opts[i]}=/test/input.txt"]
        opts[i] = "/test/input.txt"
    for page, host in (("/test/digest.txt", "digest.txt"), ("/test/dump.json", "dump.json")):
        play += ["--out", f"{page}={os.path.join(out, host)}"]
    play += ["--out", f"/test/prefs.txt={os.path.join(out, 'prefs.txt')}"]
    extra = ["--digest-detail", str(detail)] if detail is not None else []
    cmd = [*play, "--", *COMMON, "--digest", "/test/digest.txt", "--dump", "/test/dump.json", *opts, *extra]
    return subprocess.run(cmd, capture_output=True, text=True)


def frames(path):
    """{frame: hash} and {frame: [detail lines]} of a digest file."""
    hashes, detail, at = {}, {}, None
    with open(path) as f:
        for line in f:
            if "\t" in line:
                detail.setdefault(at, []).append(line.rstrip("\n"))
            else:
                n, h = line.split()
                at = int(n)
                hashes[at] = h
    return hashes, detail


def cash(out):
    db = os.path.join(out, "prefs.db")
    if not os.path.exists(db):
        return None
    row = sqlite3.connect(db).execute("select value from prefs where key = 'cash'").fetchone()
    return row[0] if row else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--host", choices=["page", "node"], default="page")
    ap.add_argument("--keep", help="keep the runs in this folder")
    ap.add_argument("--native", default=os.path.join(TOP, "build"))
    ap.add_argument("case", nargs="?")
    ap.add_argument("options", nargs=argparse.REMAINDER)
    a = ap.parse_args()
    if a.case in CASES:
        opts = CASES[a.case]
    elif a.case == "--" or a.case is None:
        opts = [o for o in a.options if o != "--"]
    else:
        opts = [a.case, *a.options]
    if not opts:
        ap.error("name a case or give the options after --")
    # paths in the options are taken from the top of the tree
    opts = [os.path.join(TOP, o) if i and opts[i - 1] == "--input" and not os.path.isabs(o) else o
            for i, o in enumerate(opts)]
    work = a.keep or tempfile.mkdtemp(prefix="salvo-digest-")
    web = {"page": run_page, "node": run_node}[a.host]

    def both(detail, tag):
        n = run_native(a.native, opts, os.path.join(work, tag, "native"), detail)
        w = web(opts, os.path.join(work, tag, a.host), detail)
        for name, r in (("native", n), (a.host, w)):
            if r.returncode != 0 or not os.path.exists(os.path.join(work, tag, name, "digest.txt")):
                print(f"{name} run failed (exit {r.returncode}):\n{r.stderr[-2000:]}", file=sys.stderr)
                sys.exit(2)
        return os.path.join(work, tag, "native"), os.path.join(work, tag, a.host)

    try:
        nd, wd = both(None, "run")
        nh, _ = frames(os.path.join(nd, "digest.txt"))
        wh, _ = frames(os.path.join(wd, "digest.txt"))
        first = next((f for f in sorted(set(nh) | set(wh)) if nh.get(f) != wh.get(f)), None)
        same_dump = open(os.path.join(nd, "dump.json"), "rb").read() == open(os.path.join(wd, "dump.json"), "rb").read()
        print(f"frames: native {len(nh)}, {a.host} {len(wh)}; final dump {'same' if same_dump else 'DIFFERS'}"
              + (f"; cash native {cash(nd)}" + (f", {a.host} {cash(wd)}" if a.host == "node" else "")))
        if first is None:
            print(f"same state in every frame ({len(nh)} frames)")
            return 0 if same_dump else 1
        print(f"first frame that differs: {first}")
        nd2, wd2 = both(first, "detail")
        _, ndet = frames(os.path.join(nd2, "digest.txt"))
        _, wdet = frames(os.path.join(wd2, "digest.txt"))
        nl, wl = ndet.get(first, []), wdet.get(first, [])
        nkeys = {tuple(l.split("\t")[:2]): l.split("\t")[2] for l in nl}
        wkeys = {tuple(l.split("\t")[:2]): l.split("\t")[2] for l in wl}
        shown = 0
        for key in list(dict.fromkeys([tuple(l.split("\t")[:2]) for l in nl + wl])):
            if nkeys.get(key) != wkeys.get(key):
                if shown < 20:
                    print(f"  {key[0]}  {key[1]}\n    native {nkeys.get(key, '(none)')}\n"
                          f"    {a.host:6} {wkeys.get(key, '(none)')}")
                shown += 1
        print(f"{shown} items differ in frame {first}")
        return 1
    finally:
        if a.keep:
            print(f"runs kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
