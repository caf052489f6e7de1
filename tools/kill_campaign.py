#!/usr/bin/env python3
"""Random SIGKILLs against the desktop store; counts acknowledged writes and those lost.

  tools/kill_campaign.py [--salvo build/salvo] [--tree .] [--kills 1000] [--seed 1] [prefs|mission|both]

--tree names the checkout whose assets the mission plays (a copy keeps a long campaign steady
while the tree changes).

prefs:   each round runs `salvo prefs set kN N` on one store and kills it at a random moment
         (from its start to half again its usual length). A set that exits 0 is acknowledged;
         every acknowledged key must read back with its value.
mission: each round plays mission 1 headless (a script that hits ten targets, +100 cash each)
         with --story, and kills it at a random moment of the run. A "cash a -> b" story line is
         printed after the frame whose write made b, so b is acknowledged; the store must hold
         at least b afterwards, and never less than it held before the round.

Too slow for ctest (a few minutes for 2 x 1000 kills). Exits 1 when any acknowledged write is lost.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def mission(tree):
    return ["--headless", "--assets", os.path.join(tree, "assets"), "--scene", "rocketsScene1", "--input",
            os.path.join(tree, "assets/scripts/mission1_win.txt"), "--frames", "9850", "--story", "--ads", "off"]

CASH = re.compile(r"story: .* cash (-?\d+) -> (-?\d+)$")


def prefs(salvo, store, *args):
    r = subprocess.run([salvo, "prefs", *args, "--prefs", store], capture_output=True, text=True)
    return r.returncode, r.stdout.strip(), r.stderr.strip()


def timed(cmd):
    start = time.monotonic()
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("kill_campaign: %s failed unkilled: %s" % (" ".join(cmd), r.stderr.strip()[-300:]))
    return time.monotonic() - start


def run_killed(cmd, delay, on_line=None):
    """Starts cmd, SIGKILLs it after `delay` seconds unless it ended; returns (status, killed)."""
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    timer = threading.Timer(delay, p.kill)
    timer.start()
    tail = []
    for line in p.stderr:
        tail = (tail + [line.rstrip("\n")])[-5:]
        if on_line:
            on_line(line.rstrip("\n"))
    status = p.wait()
    timer.cancel()
    # A run that ends on its own must end well, or the campaign measures nothing.
    if status not in (0, -9):
        sys.exit("kill_campaign: %s exited %d: %s" % (" ".join(cmd), status, " / ".join(tail)))
    return status, status == -9


def campaign_prefs(salvo, kills, rng, folder, _tree):
    store = os.path.join(folder, "prefs-set.db")
    usual = sorted(timed([salvo, "prefs", "set", "warm", "1", "--prefs", store]) for _ in range(9))[4]
    acked, killed, rounds = {}, 0, 0
    while killed < kills:
        key, value = "k%d" % rounds, rounds * 7919 % 2147483647
        status, was_killed = run_killed([salvo, "prefs", "set", key, str(value), "--prefs", store],
                                        rng.uniform(0, usual * 1.5))
        rounds += 1
        killed += was_killed
        if status == 0:
            acked[key] = value
    code, out, err = prefs(salvo, store, "list")
    if code != 0:
        print("prefs list failed: " + err, file=sys.stderr)
        return len(acked), len(acked), killed
    stored = dict(line.split("=", 1) for line in out.splitlines())
    lost = sum(1 for k, v in acked.items() if stored.get(k) != str(v))
    return len(acked), lost, killed


def campaign_mission(salvo, kills, rng, folder, tree):
    store = os.path.join(folder, "mission.db")
    play = mission(tree)
    usual = timed([salvo, *play, "--prefs", os.path.join(folder, "warm.db")])
    acked_total, lost, killed, held = 0, 0, 0, 0
    while killed < kills:
        acks = []

        def on_line(line):
            m = CASH.search(line)
            if m:
                acks.append(int(m.group(2)))

        _, was_killed = run_killed([salvo, *play, "--prefs", store], rng.uniform(0, usual * 1.1), on_line)
        killed += was_killed
        acked_total += len(acks)
        code, out, _ = prefs(salvo, store, "get", "cash")
        cash = int(out) if code == 0 else 0
        if acks and cash < acks[-1]:
            lost += 1
            print("lost: cash %d after an acknowledged %d" % (cash, acks[-1]), file=sys.stderr)
        if cash < held:
            lost += 1
            print("lost: cash %d after %d held before the round" % (cash, held), file=sys.stderr)
        held = max(held, cash)
    return acked_total, lost, killed


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("which", nargs="?", default="both", choices=["prefs", "mission", "both"])
    ap.add_argument("--salvo", default=os.path.join(TOP, "build/salvo"))
    ap.add_argument("--tree", default=TOP)
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    failed = False
    with tempfile.TemporaryDirectory(prefix="salvo-kills-") as folder:
        for name, run in (("prefs set", campaign_prefs), ("mission", campaign_mission)):
            if a.which not in ("both", name.split()[0]):
                continue
            acked, lost, killed = run(a.salvo, a.kills, rng, folder, a.tree)
            print("%s: %d kills, %d acknowledged writes, %d lost" % (name, killed, acked, lost))
            failed |= lost > 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
