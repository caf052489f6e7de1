#!/usr/bin/env python3
"""How loud a mission's launch and blast are over its ambient sound (engine hum and music),
from what the mixer really put out: mission 1 runs in a window with SDL's disk audio driver,
one rocket is fired at `--fire` seconds, and the raw output (16-bit stereo, 44100 Hz) is cut
into windows. Ambient is the RMS of the seconds before the launch; an event is the loudest
half-second window after it (the launch in the first second, the blast after that).

usage: measure_sound.py [--build DIR] [--raw FILE]   (needs a display or xvfb-run)
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile

RATE = 44100


def rms_db(samples):
    r = math.sqrt(sum(x * x for x in samples) / max(1, len(samples)))
    return 20 * math.log10(max(r, 1e-9) / 32768)


def windows(samples, start, end, width):
    """(time, dB) of stereo windows `width` seconds wide from `start` to `end` seconds."""
    out, step = [], int(width * RATE) * 2
    for i in range(int(start * RATE) * 2, min(len(samples), int(end * RATE) * 2) - step + 1, step // 2):
        out.append((i / 2 / RATE, rms_db(samples[i:i + step])))
    return out


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(here, "..", "build"))
    ap.add_argument("--raw", help="analyse this recording instead of making one")
    ap.add_argument("--fire", type=float, default=4)
    args = ap.parse_args(argv)
    tmp = tempfile.mkdtemp()
    raw = args.raw
    if not raw:
        raw = os.path.join(tmp, "out.raw")
        script = os.path.join(tmp, "fire.txt")
        with open(script, "w") as f:
            f.write("%g click HUD/FireButton\n%g quit\n" % (args.fire, args.fire + 30))
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
        subprocess.run([os.path.join(args.build, "salvo"), "--scene", "rocketsScene1", "--input", script,
                        "--prefs", os.path.join(tmp, "prefs.db")], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    data = open(raw, "rb").read()
    samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
    seconds = len(samples) / 2 / RATE
    # The launch is the first window well over the start's level; the run's wall clock
    # wanders from its script's, so it is found, not assumed.
    ambient_win = windows(samples, 0.5, seconds, 0.5)
    base = sorted(db for _, db in ambient_win)[len(ambient_win) // 3]
    launch_at = next((t for t, db in ambient_win if db > base + 6), None)
    if launch_at is None:
        print("no launch heard over the ambient %.1f dBFS" % base)
        return 1
    ambient = rms_db(samples[int(0.5 * RATE) * 2:int((launch_at - 0.25) * RATE) * 2])
    launch = max(db for _, db in windows(samples, launch_at - 0.25, launch_at + 1.0, 0.5))
    after = [(t, db) for t, db in windows(samples, launch_at + 1.5, seconds, 0.5)]
    blast_t, blast = max(after, key=lambda w: w[1]) if after else (0, -120)
    print("ambient (hum and music) %.1f dBFS over %.1f s" % (ambient, launch_at - 0.75))
    print("launch  %.1f dBFS at %.1f s: %+.1f dB over the ambient" % (launch, launch_at, launch - ambient))
    print("blast   %.1f dBFS at %.1f s: %+.1f dB over the ambient" % (blast, blast_t, blast - ambient))
    return 0 if launch - ambient >= 10 and blast - ambient >= 10 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
