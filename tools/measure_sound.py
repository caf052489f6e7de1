#!/usr/bin/env python3
"""What the mixer really put out, recorded with SDL's disk audio driver (16-bit stereo,
44100 Hz) in a window: clipped samples, peak and loudness of each stretch, and how far each
explosion is placed to one side.

Two runs: the launch (boot, splash and main menu, `--menu` seconds), and mission 1 with a
shot ahead and two targets destroyed, one left and one right of where the gun looks. The
launch is the first half-second window well over the ambient after FIRE, each blast the
loudest window near its moment: the run's wall clock wanders from its script's, so events
are found, not assumed. The stereo spread is the left channel's RMS over the right's in
that window: positive is heard to the left.

usage: measure_sound.py [--build DIR] [--keep DIR]   (needs a display or xvfb-run)
Exit 1 when a sample clipped, a peak passed -1 dBFS, or a launch or blast was not heard
10 dB over the ambient.
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile

RATE = 44100
FULL = 32768
CEILING_DB = -1.0
# The mission's script (seconds of run time): a shot ahead, then the gun turned right with
# the bunker on its left destroyed, then turned left with the tank on its right destroyed
# (the turn buttons turn a quarter of a degree a frame while held: long holds, so that at
# 20 to 60 frames a second the bunker ends up left and the tank right of the view).
FIRE_AT = 4
BLASTS = [("left", 26, "HUD/Simple/TurnRight", 17, 8, "TargetBunker[0]"),
          ("right", 45, "HUD/Simple/TurnLeft", 28, 16, "Model_Misc_Tank")]
MISSION_SECONDS = 50


def db(x):
    return 20 * math.log10(max(x, 1e-9) / FULL)


def rms(xs):
    return math.sqrt(sum(x * x for x in xs) / max(1, len(xs)))


class Take:
    def __init__(self, path):
        data = open(path, "rb").read()
        s = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 4 * 4])
        self.left, self.right = s[0::2], s[1::2]
        self.seconds = len(self.left) / RATE

    def span(self, start, end):
        a, b = max(0, int(start * RATE)), min(len(self.left), int(end * RATE))
        return self.left[a:b], self.right[a:b]

    def stats(self, start=0.0, end=None):
        l, r = self.span(start, self.seconds if end is None else end)
        both = l + r
        peak = max((abs(x) for x in both), default=0)
        clipped = sum(1 for x in both if x >= FULL - 1 or x <= -FULL)
        return {"clipped": clipped, "peak": db(peak), "rms": db(rms(both)), "spread": db(rms(l)) - db(rms(r))}

    def windows(self, start, end, width=0.5):
        """(time, dBFS) of windows `width` seconds wide, half overlapping."""
        out, t = [], start
        while t + width <= min(end, self.seconds):
            l, r = self.span(t, t + width)
            out.append((t, db(rms(l + r))))
            t += width / 2
        return out


def run(build, tmp, name, args, script_lines):
    raw = os.path.join(tmp, name + ".raw")
    script = os.path.join(tmp, name + ".txt")
    with open(script, "w") as f:
        f.write("\n".join(script_lines) + "\n")
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
    subprocess.run([os.path.join(build, "salvo"), *args, "--input", script, "--ads", "off",
                    "--prefs", os.path.join(tmp, name + ".db")], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return Take(raw)


def line(label, st):
    return "%-22s clipped %5d   peak %6.1f dBFS   rms %6.1f dBFS   spread L-R %+5.1f dB" % (
        label, st["clipped"], st["peak"], st["rms"], st["spread"])


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(here, "..", "build"))
    ap.add_argument("--keep", help="keep the recordings (raw 16-bit stereo) in this folder")
    ap.add_argument("--menu", type=float, default=12, help="seconds of boot, splash and menu")
    args = ap.parse_args(argv)
    tmp = args.keep or tempfile.mkdtemp()
    os.makedirs(tmp, exist_ok=True)
    ok = True

    boot = run(args.build, tmp, "boot", [], ["%g quit" % args.menu])
    print(line("boot and splash (0-4 s)", boot.stats(0, 4)))
    print(line("main menu (4 s on)", boot.stats(4)))

    lines = ["%g click HUD/FireButton" % FIRE_AT]
    for _, at, turn, turn_at, hold, target in BLASTS:
        lines.append('%g hold %s %g' % (turn_at, turn, hold))
        lines.append('%g set "%s" TargetBunker BunkerHealth 0' % (at, target))
    lines.append("%g quit" % MISSION_SECONDS)
    m = run(args.build, tmp, "mission", ["--scene", "rocketsScene1"], lines)
    print(line("mission, all of it", m.stats()))
    win = m.windows(0.5, m.seconds)
    ambient = sorted(d for _, d in win)[len(win) // 3]
    print("%-22s %.1f dBFS (the windows' lower third)" % ("ambient", ambient))
    launch_at = next((t for t, d in win if t >= FIRE_AT - 1 and d > ambient + 6), None)
    if launch_at is None:
        print("no launch heard")
        return 1
    launch = max(d for w, d in win if launch_at - 0.25 <= w <= launch_at + 1.0)
    print("%-22s %5.1f s   %+5.1f dB over ambient" % ("launch", launch_at, launch - ambient))
    ok &= launch - ambient >= 10
    events = [("strike ahead", launch_at + 1.5, BLASTS[0][1] - 5)]
    events += [("target %s of the gun" % side, at - 0.5, at + 2.5) for side, at, *_ in BLASTS]
    for label, start, end in events:
        near = [(w, d) for w, d in win if start <= w <= end]
        bt, blast = max(near, key=lambda x: x[1])
        print(line("%s %.1f s" % (label, bt), m.stats(bt, bt + 0.5)) + "   %+5.1f dB over ambient" % (blast - ambient))
        ok &= blast - ambient >= 10
    for take in (boot, m):
        st = take.stats()
        ok &= st["clipped"] == 0 and st["peak"] <= CEILING_DB
    if args.keep:
        print("recordings in", tmp)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
