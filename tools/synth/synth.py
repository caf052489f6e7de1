#!/usr/bin/env python3
"""Writes the game's sounds as 16-bit mono WAV files into assets/sounds/.

Every sound is made here from sines and seeded noise, so the output is the same on every
run: `python3 tools/synth/synth.py` after a change, and commit the WAVs it writes.
Loops (engine hum, helicopter, music) wrap their tails and filter states around the loop
so they repeat without a click.

usage: synth.py [--out DIR] [--only NAME ...] [--list]
"""

import argparse
import math
import os
import struct
import sys
import wave

FX_RATE = 22050
MUSIC_RATE = 16000
TAU = 2 * math.pi


class Noise:
    """xorshift32: the same noise on every platform and Python version."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 1) & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 2147483648.0 - 1.0  # -1 .. 1

    def uniform(self, lo, hi):
        return lo + (hi - lo) * (self.next() + 1) * 0.5


def alpha(cutoff, rate):
    """One-pole low-pass coefficient for a cutoff in Hz."""
    return 1.0 - math.exp(-TAU * cutoff / rate)


def lowpass(xs, cutoff, rate, passes=1, circular=False):
    """One-pole low-pass, `passes` times. Circular: run once to settle the state from the
    end of the buffer, so a loop's wrap is smooth."""
    out = list(xs)
    for _ in range(passes):
        a = alpha(cutoff, rate) if not callable(cutoff) else None
        y = 0.0
        if circular:
            for x in out:
                y += (a if a is not None else alpha(cutoff(0), rate)) * (x - y)
        res = []
        for i, x in enumerate(out):
            k = a if a is not None else alpha(cutoff(i / rate), rate)
            y += k * (x - y)
            res.append(y)
        out = res
    return out


def highpass(xs, cutoff, rate):
    lp = lowpass(xs, cutoff, rate)
    return [x - l for x, l in zip(xs, lp)]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, x in enumerate(t):
            out[i] += x
    return out


def scale(xs, g):
    return [x * g for x in xs]


def soft_clip(xs, drive=1.0):
    return [math.tanh(x * drive) for x in xs]


def normalise(xs, peak):
    m = max(abs(x) for x in xs) or 1.0
    return [x * peak / m for x in xs]


def fade_out(xs, rate, seconds=0.01):
    n = min(len(xs), int(rate * seconds))
    out = list(xs)
    for i in range(n):
        out[len(xs) - n + i] *= 1 - (i + 1) / n
    return out


def fade_in(xs, rate, seconds=0.002):
    n = min(len(xs), int(rate * seconds))
    out = list(xs)
    for i in range(n):
        out[i] *= i / n
    return out


def glide_sine(n, rate, f_from, f_to, glide, env_decay, phase=0.0):
    """A sine whose pitch falls exponentially from f_from to f_to, under an exponential decay."""
    out = []
    for i in range(n):
        t = i / rate
        f = f_to + (f_from - f_to) * math.exp(-t / glide)
        phase += TAU * f / rate
        out.append(math.sin(phase) * math.exp(-t / env_decay))
    return out


def noise(n, rng):
    return [rng.next() for _ in range(n)]


def envelope(xs, rate, attack, decay):
    out = []
    for i, x in enumerate(xs):
        t = i / rate
        a = min(1.0, t / attack) if attack > 0 else 1.0
        out.append(x * a * math.exp(-t / decay))
    return out


# ---- One-shots ---------------------------------------------------------------------------


def click():
    r = FX_RATE
    n = int(r * 0.05)
    rng = Noise(1)
    tone = [
        (math.sin(TAU * 1650 * i / r) + 0.35 * math.sin(TAU * 3300 * i / r)) * math.exp(-i / r / 0.007) for i in range(n)
    ]
    tick = envelope(highpass(noise(n, rng), 2500, r), r, 0, 0.0015)
    return r, fade_out(fade_in(normalise(mix(tone, scale(tick, 0.6)), 0.6), r, 0.0005), r, 0.005)


def launch():
    r = FX_RATE
    n = int(r * 1.5)
    rng = Noise(2)
    # Exhaust roar: noise whose brightness falls as the rocket leaves.
    roar = lowpass(noise(n, rng), lambda t: 700 + 5500 * math.exp(-t / 0.35), r, passes=2)
    roar = [x * min(1.0, i / r / 0.03) * math.exp(-i / r / 0.45) for i, x in enumerate(roar)]
    thump = glide_sine(n, r, 140, 38, 0.05, 0.09)
    hiss = envelope(highpass(noise(n, rng), 4000, r), r, 0.005, 0.12)
    out = mix(scale(normalise(roar, 1), 0.9), scale(thump, 0.8), scale(hiss, 0.25))
    return r, fade_out(fade_in(normalise(soft_clip(out, 1.4), 0.9), r, 0.001), r, 0.05)


def explosion(seed, boom_hz, length, rumble_decay, crackle):
    r = FX_RATE
    n = int(r * length)
    rng = Noise(seed)
    boom = glide_sine(n, r, boom_hz, 28, 0.18, 0.38, phase=rng.uniform(0, TAU))
    rumble = lowpass(noise(n, rng), 260, r, passes=3)
    rumble = envelope(normalise(rumble, 1), r, 0.006, rumble_decay)
    blast = envelope(lowpass(noise(n, rng), 3200, r), r, 0.001, 0.07)
    # Debris: sparse bursts, thinning out over the first second.
    debris = [0.0] * n
    t = 0.03
    while t < length * 0.7:
        start = int(t * r)
        amp = rng.uniform(0.3, 1.0) * math.exp(-t / 0.5)
        width = int(r * rng.uniform(0.002, 0.008))
        for k in range(min(width * 6, n - start)):
            debris[start + k] += rng.next() * amp * math.exp(-k / max(width, 1))
        t += rng.uniform(0.01, 0.06) / crackle * (1 + 3 * t)
    debris = highpass(debris, 900, r)
    out = mix(scale(boom, 1.0), scale(rumble, 0.9), scale(normalise(blast, 1), 0.8), scale(debris, 0.45))
    return r, fade_out(fade_in(normalise(soft_clip(out, 1.8), 0.95), r), r, 0.15)


def shot(seed, body_hz, length, decay):
    r = FX_RATE
    n = int(r * length)
    rng = Noise(seed)
    crack = envelope(highpass(noise(n, rng), 1800, r), r, 0, 0.012)
    body = envelope(lowpass(noise(n, rng), 1400, r, passes=2), r, 0.001, decay)
    thump = glide_sine(n, r, body_hz, body_hz * 0.4, 0.03, decay * 0.8)
    out = mix(scale(crack, 0.9), scale(normalise(body, 1), 0.7), scale(thump, 0.8))
    return r, fade_out(fade_in(normalise(soft_clip(out, 2.0), 0.9), r, 0.001), r, 0.03)


# ---- Loops -------------------------------------------------------------------------------


def engine_hum():
    # 1 s, and every partial a whole number of hertz: the loop is seamless.
    r = FX_RATE
    n = r
    rng = Noise(7)
    phases = [rng.uniform(0, TAU) for _ in range(14)]
    out = []
    for i in range(n):
        t = i / r
        firing = 1 + 0.35 * math.sin(TAU * 10 * t)
        s = sum(math.sin(TAU * 40 * k * t + phases[k - 1]) / k ** 1.2 for k in range(1, 15))
        out.append(s * firing)
    rumble = lowpass(noise(n, rng), 180, r, passes=2, circular=True)
    out = mix(normalise(out, 1), scale(normalise(rumble, 1), 0.35))
    return r, normalise(soft_clip(out, 1.2), 0.7)


def helicopter():
    # 1.2 s: six blade slaps at 5 Hz; tones are multiples of 1/1.2 Hz so they wrap cleanly.
    r = FX_RATE
    n = int(r * 1.2)
    rng = Noise(8)
    slap_src = lowpass(noise(n, rng), 900, r, passes=2, circular=True)
    slap_src = normalise(slap_src, 1)
    out = [0.0] * n
    period = n // 6
    for i in range(n):
        k = i % period
        env = min(1.0, k / (r * 0.003)) * math.exp(-k / r / 0.035)
        out[i] = slap_src[i] * env + 0.6 * math.sin(TAU * 75 * i / r) * env
    whine = [0.08 * math.sin(TAU * 1250 * i / r) + 0.05 * math.sin(TAU * 2500 * i / r) for i in range(n)]
    wash = lowpass(noise(n, rng), 2500, r, circular=True)
    out = mix(out, whine, scale(normalise(wash, 1), 0.12))
    return r, normalise(soft_clip(out, 1.3), 0.75)


def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def pad_note(m, length, hold, r):
    """A soft pad: a few odd and even harmonics, slow swell, released after `hold` samples."""
    f = note_hz(m)
    out = []
    for k in range(length):
        t = k / r
        env = min(1.0, t / 0.4) * (1.0 if k < hold else math.exp(-(k - hold) / r / 0.15))
        out.append(0.05 * env * sum(math.sin(TAU * f * h * t + 0.3 * h) / h ** 1.6 for h in range(1, 6)))
    return out


def lead_note(m, length, r):
    """A reedy lead (odd harmonics) with a late vibrato, as a tune over the pads."""
    f = note_hz(m)
    out, phase = [], 0.0
    for k in range(length + int(r * 0.12)):
        t = k / r
        vib = 1 + 0.004 * min(1.0, t / 0.3) * math.sin(TAU * 5.5 * t)
        phase += TAU * f * vib / r
        env = min(1.0, t / 0.02) * (math.exp(-t / 1.6) if k < length else math.exp(-(k - length) / r / 0.04))
        out.append(0.07 * env * (math.sin(phase) + 0.3 * math.sin(3 * phase) + 0.12 * math.sin(5 * phase)))
    return out


# Twelve bars, 24 s at 120 beats a minute, in D minor: the theme's chords, a turn to the
# relative key's side with a tune over it, and the theme again with the tune an octave up
# and busier drums. Each section differs, so the piece is heard to repeat every 24 s, not 8.
CHORDS = {"Dm": ((50, 53, 57), 38), "Bb": ((46, 50, 53), 34), "C": ((48, 52, 55), 36), "A": ((45, 49, 52), 33),
          "Gm": ((43, 46, 50), 31), "F": ((45, 48, 53), 41)}
SECTIONS = [
    (("Dm", "Bb", "C", "A"), None, 0),
    (("Gm", "Dm", "Bb", "A"), [
        [(67, 0, 1.5), (70, 1.5, 0.5), (69, 2, 1), (67, 3, 1)],
        [(65, 0, 2), (62, 2, 1), (65, 3, 1)],
        [(70, 0, 1), (69, 1, 0.5), (67, 1.5, 0.5), (65, 2, 2)],
        [(64, 0, 1), (61, 1, 1), (64, 2, 1), (69, 3, 1)]], 1),
    (("Dm", "Bb", "C", "A"), [
        [(74, 0, 1.5), (72, 1.5, 0.5), (69, 2, 2)],
        [(70, 0, 1), (69, 1, 1), (65, 2, 1), (67, 3, 1)],
        [(67, 0, 1.5), (64, 1.5, 0.5), (67, 2, 1), (72, 3, 1)],
        [(69, 0, 2), (64, 2, 1), (61, 3, 1)]], 2),
]


def music_loop():
    r = MUSIC_RATE
    beat = r // 2
    bar = beat * 4
    bars = sum(len(c) for c, _, _ in SECTIONS)
    n = bar * bars
    out = [0.0] * n
    rng = Noise(9)

    def add(start, samples):
        for k, x in enumerate(samples):
            out[(start + k) % n] += x

    b = 0
    for chords, tune, drums in SECTIONS:
        for i, name in enumerate(chords):
            chord, root = CHORDS[name]
            at = b * bar
            for m in chord:
                add(at, pad_note(m, bar + beat, bar, r))
            # Bass: eighths on the root, a fifth on the last of each beat pair; the middle
            # section walks up to the fifth instead.
            for e in range(8):
                m = root + ((7 if e % 4 == 3 else 0) if drums != 1 else (0, 0, 3, 5, 7, 7, 5, 3)[e])
                f = note_hz(m)
                add(at + e * (beat // 2), [0.22 * (math.sin(TAU * f * k / r) + 0.4 * math.sin(TAU * 2 * f * k / r))
                                           * math.exp(-k / r / 0.12) for k in range(beat // 2)])
            # Arpeggio an octave up, quiet, on eighths (sparser under the tune).
            for e in range(8 if tune is None else 4):
                step = 1 if tune is None else 2
                m = chord[(e * step) % 3] + 12 + (12 if e in (3, 7) else 0)
                f = note_hz(m)
                add(at + e * step * (beat // 2),
                    [0.045 * math.sin(TAU * f * k / r) * math.exp(-k / r / 0.18) for k in range(beat)])
            if tune:
                for m, start, length in tune[i]:
                    add(at + int(start * beat), lead_note(m, int(length * beat), r))
            for bi in range(4):
                start = at + bi * beat
                if bi % 2 == 0 or (drums == 2 and bi == 3):  # kick
                    add(start, scale(glide_sine(beat, r, 120, 42, 0.03, 0.14), 0.55))
                if drums == 1 and bi == 2:  # a pushed kick on the and of three
                    add(start + beat // 2, scale(glide_sine(beat // 2, r, 110, 42, 0.03, 0.1), 0.4))
                if bi % 2 == 1:  # snare
                    snare = envelope(highpass(noise(beat // 2, rng), 1200, r), r, 0, 0.07)
                    tone = [math.sin(TAU * 185 * k / r) * math.exp(-k / r / 0.05) for k in range(beat // 2)]
                    add(start, mix(scale(snare, 0.3), scale(tone, 0.18)))
                for half in (0, 1):  # hats, open on the off-beats of the last section
                    open_hat = drums == 2 and half == 1
                    hat = envelope(highpass(noise(r // (12 if open_hat else 40), rng), 5000, r), r, 0,
                                   0.05 if open_hat else 0.012)
                    add(start + half * (beat // 2), scale(hat, 0.1 if open_hat else 0.12))
            b += 1
        # A snare roll into the next section.
        for k in range(8):
            start = b * bar - beat // 2 + k * (beat // 16)
            add(start, scale(envelope(highpass(noise(beat // 8, rng), 1500, r), r, 0, 0.02), 0.08 + 0.02 * k))

    return r, normalise(soft_clip(out, 1.1), 0.8)


def splash_sting():
    """The splash's three seconds: a short stab, then the full chord over a drum's boom and a
    crash, ringing out under the logo."""
    r = FX_RATE
    n = int(r * 3.0)
    rng = Noise(31)
    out = [0.0] * n

    def brass(m, start, length, amp):
        f = note_hz(m)
        for k in range(min(int(length * r), n - int(start * r))):
            t = k / r
            env = min(1.0, t / 0.03) * math.exp(-t / (0.12 if length < 0.5 else 0.9))
            # Brighter while loud, as a horn is.
            s = sum(math.sin(TAU * f * h * t) * (0.8 ** h) * min(1.0, env * 2.5 / h) for h in range(1, 9))
            out[int(start * r) + k] += amp * env * s

    for m in (38, 45, 50, 53):
        brass(m, 0.0, 0.3, 0.16)
    for m in (38, 45, 50, 54, 57, 62):
        brass(m, 0.42, 2.55, 0.14)
    boom = glide_sine(n, r, 95, 36, 0.08, 0.5)
    crash = envelope(highpass(noise(n, rng), 3500, r), r, 0.004, 0.7)
    crash = [0.0] * int(0.42 * r) + crash[: n - int(0.42 * r)]
    boom = [0.0] * int(0.42 * r) + boom[: n - int(0.42 * r)]
    stab_hit = envelope(lowpass(noise(n, rng), 1800, r), r, 0.001, 0.05)
    out = mix(out, scale(boom, 0.7), scale(crash, 0.18), scale(stab_hit, 0.3))
    return r, fade_out(fade_in(normalise(soft_clip(out, 1.3), 0.85), r), r, 0.3)


SOUNDS = {
    "click": click,
    "launch": launch,
    "explosion1": lambda: explosion(11, 70, 2.0, 0.55, 1.0),
    "explosion2": lambda: explosion(12, 55, 2.4, 0.75, 0.7),
    "explosion3": lambda: explosion(13, 90, 1.6, 0.4, 1.5),
    "explosion4": lambda: explosion(14, 62, 2.1, 0.6, 1.2),
    "explosion5": lambda: explosion(15, 46, 2.8, 0.9, 0.8),
    "engine_hum": engine_hum,
    "helicopter": helicopter,
    "shot1": lambda: shot(21, 160, 0.3, 0.05),
    "shot2": lambda: shot(22, 95, 0.5, 0.11),
    "music_loop": music_loop,
    "splash_sting": splash_sting,
}


def write_wav(path, rate, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(x * 32767))))) for x in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "assets", "sounds"))
    p = argparse.ArgumentParser(description="Writes the game's sounds as WAV files.")
    p.add_argument("--out", default=default_out, help="folder to write into (default: assets/sounds)")
    p.add_argument("--only", nargs="+", choices=sorted(SOUNDS), help="write only these sounds")
    p.add_argument("--list", action="store_true", help="list the sounds and stop")
    args = p.parse_args(argv)
    if args.list:
        print("\n".join(SOUNDS))
        return 0
    os.makedirs(args.out, exist_ok=True)
    for name in args.only or SOUNDS:
        rate, samples = SOUNDS[name]()
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, rate, samples)
        print(f"{path}: {len(samples) / rate:.2f} s at {rate} Hz")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
