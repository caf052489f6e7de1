#!/usr/bin/env python3
"""What the browser build downloads, made smaller than the desktop's files (its first visit
counts every byte on a phone's connection).

  web_assets.py font FONT OUT     the font cut to the characters the game's texts can hold
  web_assets.py assets SRC OUT    a copy of the assets folder, its sounds as IMA ADPCM WAV

The characters are those of the string literals of the game's code and of every string of its
scenes and templates, with what printf-style numbers add: the text check among the tests
(Font.EveryTextDrawnInPlayHasItsGlyphInTheWebFont) fails when a text drawn in play holds one
the cut lacks. IMA ADPCM is 4 bits a sample against 16, which the SDL loader reads as it
reads plain PCM; its quantisation noise is under the mix of a battle.
"""
import json
import os
import re
import shutil
import struct
import sys
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CODE = ["common", "flow", "hud", "artillery", "targets", "packs", "ads", "app", "engine"]
# What formatting numbers, times and money can write beyond the literals' own characters.
NUMBERS = "0123456789+-.,:%$ "
STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r'\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{1,2}|[0-7]{1,3}|.)')
SIMPLE = {"n": "\n", "t": "\t", "r": "", "0": "", "\\": "\\", '"': '"', "'": "'", "a": "", "b": "", "f": "", "v": ""}


def unescape(literal):
    def one(m):
        e = m.group(1)
        if e[0] in "uU":
            return chr(int(e[1:], 16))
        if e[0] == "x":
            return ""  # a raw byte: part of a UTF-8 sequence the literal spells out; not text
        return SIMPLE.get(e, e)
    return ESCAPE.sub(one, literal)


def json_strings(value, out):
    if isinstance(value, str):
        out.update(value)
    elif isinstance(value, dict):
        for k, v in value.items():
            json_strings(v, out)
    elif isinstance(value, list):
        for v in value:
            json_strings(v, out)


def characters(root=ROOT):
    chars = set(NUMBERS)
    for folder in CODE:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for n in names:
                if n.endswith((".cpp", ".h")):
                    with open(os.path.join(dirpath, n), encoding="utf-8") as f:
                        for lit in STRING.findall(f.read()):
                            chars.update(unescape(lit))
    for dirpath, _, names in os.walk(os.path.join(root, "assets")):
        for n in names:
            if n.endswith(".json"):
                with open(os.path.join(dirpath, n), encoding="utf-8") as f:
                    json_strings(json.load(f), chars)
    # The renderer bakes the printable Latin-1 range; control characters are layout, not glyphs.
    return sorted(c for c in chars if 0x20 <= ord(c) <= 0xFF and not 0x7F <= ord(c) < 0xA0)


def font(src, out):
    from fontTools import subset

    options = subset.Options()
    options.layout_features = []  # the renderer lays out glyph by glyph: no shaping tables
    options.hinting = False       # glyphs are baked once at 48 px and scaled
    options.name_IDs = [1, 2]
    options.notdef_outline = True
    f = subset.load_font(src, options)
    s = subset.Subsetter(options)
    s.populate(unicodes=[ord(c) for c in characters()])
    s.subset(f)
    tmp = out + ".tmp"
    subset.save_font(f, tmp, options)
    os.replace(tmp, out)


# ---- IMA ADPCM ------------------------------------------------------------------------------
STEPS = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80,
         88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598,
         658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327,
         3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289,
         16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767]
INDEX = [-1, -1, -1, -1, 2, 4, 6, 8]


def adpcm_block(samples, index):
    """One mono block: its header (the first sample exactly) then a nibble per later sample."""
    pred = samples[0]
    out = bytearray(struct.pack("<hBB", pred, index, 0))
    nibbles = []
    for s in samples[1:]:
        step = STEPS[index]
        diff = s - pred
        code = 0
        if diff < 0:
            code = 8
            diff = -diff
        delta = step >> 3
        if diff >= step:
            code |= 4
            diff -= step
            delta += step
        if diff >= step >> 1:
            code |= 2
            diff -= step >> 1
            delta += step >> 1
        if diff >= step >> 2:
            code |= 1
            delta += step >> 2
        pred = max(-32768, min(32767, pred - delta if code & 8 else pred + delta))
        index = max(0, min(88, index + INDEX[code & 7]))
        nibbles.append(code)
    if len(nibbles) % 2:
        nibbles.append(0)
    out += bytes(nibbles[i] | (nibbles[i + 1] << 4) for i in range(0, len(nibbles), 2))
    return out, index


def adpcm_wav(src, out, block_align=512):
    with wave.open(src, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            shutil.copyfile(src, out)  # only what the game ships (16-bit mono) is converted
            return
        rate = w.getframerate()
        frames = w.readframes(w.getnframes())
    samples = list(struct.unpack("<%dh" % (len(frames) // 2), frames))
    per_block = (block_align - 4) * 2 + 1
    data = bytearray()
    index = 0
    for at in range(0, len(samples), per_block):
        block, index = adpcm_block(samples[at:at + per_block], index)
        data += block
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, rate, rate * block_align // per_block, block_align, 4, 2, per_block)
    # The fact chunk gives the exact count, so a loop's last block adds no silence.
    fact = struct.pack("<I", len(samples))
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", 4) + fact
    body += b"data" + struct.pack("<I", len(data)) + bytes(data) + (b"\0" if len(data) % 2 else b"")
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
    os.replace(tmp, out)


def assets(src, out):
    if os.path.isdir(out):
        shutil.rmtree(out)
    for dirpath, _, names in os.walk(src):
        rel = os.path.relpath(dirpath, src)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for n in names:
            a, b = os.path.join(dirpath, n), os.path.join(out, rel, n)
            if n.endswith(".wav"):
                adpcm_wav(a, b)
            else:
                shutil.copyfile(a, b)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("font", "assets"):
        sys.exit(__doc__)
    {"font": font, "assets": assets}[sys.argv[1]](sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
