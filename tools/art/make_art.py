#!/usr/bin/env python3
"""Draws the game's UI sprites as PNG files into assets/textures/ui/.

Everything is drawn here from signed-distance shapes (anti-aliased by their distance to the
edge) and a small stroke font, so the output is the same on every run and needs nothing
but the standard library: `python3 tools/art/make_art.py` after a change, and commit the
PNGs it writes.

usage: make_art.py [--out DIR] [--only NAME ...] [--list]
       make_art.py --icons packaging/icons   the game's icon at the sizes the web page and the desktop use
"""

import argparse
import math
import os
import struct
import sys
import zlib

# ---- Colours ----------------------------------------------------------------------------

AMBER = (0.96, 0.62, 0.14)
AMBER_DARK = (0.62, 0.34, 0.05)
GREEN = (0.32, 0.66, 0.30)
GREEN_DARK = (0.13, 0.34, 0.13)
SLATE = (0.13, 0.16, 0.19)
SLATE_LIGHT = (0.24, 0.29, 0.34)
STEEL = (0.27, 0.42, 0.56)
RED = (0.82, 0.22, 0.16)
WHITE = (1.0, 1.0, 1.0)
INK = (0.08, 0.09, 0.10)
OLIVE = (0.36, 0.42, 0.25)
SAND = (0.78, 0.68, 0.46)
GREY = (0.48, 0.5, 0.52)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


# ---- Canvas -----------------------------------------------------------------------------


class Canvas:
    """Straight RGBA floats, row 0 at the top; shapes are painted over what is there."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [0.0] * (w * h * 4)
        self.caps = []  # the cap heights of the text drawn on it, in pixels

    def blend(self, x, y, rgb, a):
        if a <= 0:
            return
        i = (y * self.w + x) * 4
        p = self.px
        da = p[i + 3]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for k in range(3):
            p[i + k] = (rgb[k] * a + p[i + k] * da * (1 - a)) / oa
        p[i + 3] = oa

    def shape(self, sdf, bbox, fill, alpha=1.0, soft=1.0):
        """Paints where sdf(x, y) < 0 (pixel units). `fill` is a colour or fill(x, y) -> colour."""
        x0, y0, x1, y1 = bbox
        x0, y0 = max(0, int(math.floor(x0 - 2))), max(0, int(math.floor(y0 - 2)))
        x1, y1 = min(self.w, int(math.ceil(x1 + 2))), min(self.h, int(math.ceil(y1 + 2)))
        call = callable(fill)
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                cx = x + 0.5
                d = sdf(cx, cy)
                cov = clamp01(0.5 - d / soft)
                if cov > 0:
                    self.blend(x, y, fill(cx, cy) if call else fill, cov * alpha)

    def png(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            row = self.px[y * self.w * 4:(y + 1) * self.w * 4]
            raw.extend(int(round(clamp01(v) * 255)) for v in row)

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        out = b"\x89PNG\r\n\x1a\n"
        out += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        out += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(out)


# ---- Signed distances (negative inside) ---------------------------------------------------


def sd_round_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

    return f, (x0, y0, x1, y1)


def sd_circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def sd_ring(cx, cy, r, half):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half), (cx - r - half, cy - r - half, cx + r + half, cy + r + half)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else clamp01(((px - ax) * dx + (py - ay) * dy) / l2)
    return math.hypot(px - ax - dx * t, py - ay - dy * t)


def sd_strokes(strokes, half):
    """Union of thick polylines with round ends; strokes are lists of (x, y)."""
    segs = []
    for s in strokes:
        if len(s) == 1:
            segs.append((s[0][0], s[0][1], s[0][0], s[0][1]))
        for a, b in zip(s, s[1:]):
            segs.append((a[0], a[1], b[0], b[1]))
    xs = [p for s in segs for p in (s[0], s[2])]
    ys = [p for s in segs for p in (s[1], s[3])]

    def f(x, y):
        return min(seg_dist(x, y, *s) for s in segs) - half

    return f, (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half)


def sd_polygon(points):
    n = len(points)

    def f(x, y):
        d = min(seg_dist(x, y, *points[i], *points[(i + 1) % n]) for i in range(n))
        inside = False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return -d if inside else d

    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return f, (min(xs), min(ys), max(xs), max(ys))


def paint(c, shape, fill, alpha=1.0):
    sdf, bbox = shape
    c.shape(sdf, bbox, fill, alpha)


def vgrad(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, clamp01((y - y0) / max(1e-6, y1 - y0)))


# ---- Stroke font ----------------------------------------------------------------------------
# Capitals and digits on a grid 4 wide and 6 high (y down), drawn as thick round strokes.


def arc(cx, cy, rx, ry, a0, a1, n=10):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


GLYPHS = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    "B": [[(0, 0), (0, 6), (2.6, 6)] + arc(2.6, 4.5, 1.4, 1.5, 90, -90)[1:] + [(0, 3)],
          [(0, 0), (2.4, 0)] + arc(2.4, 1.5, 1.3, 1.5, -90, 90)[1:]],
    "C": [arc(2.2, 3, 2.2, 3, -50, -310, 16)],
    "D": [[(0, 0), (0, 6), (1.6, 6)] + arc(1.6, 3, 2.4, 3, 90, -90, 12)[1:] + [(0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [arc(2.2, 3, 2.2, 3, -50, -330, 16)[:-1] + [(4.2, 3.6), (4.2, 3.3), (2.4, 3.3)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(0.8, 0), (3.2, 0)], [(0.8, 6), (3.2, 6)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.6)], [(1.3, 2.6), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3.6), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [arc(2, 3, 2.2, 3, 0, 360, 24)],
    "Q": [arc(2, 3, 2.2, 3, 0, 360, 24), [(2.6, 4.4), (4.2, 6.2)]],
    "P": [[(0, 6), (0, 0), (2.4, 0)] + arc(2.4, 1.6, 1.5, 1.6, -90, 90)[1:] + [(0, 3.2)]],
    "R": [[(0, 6), (0, 0), (2.4, 0)] + arc(2.4, 1.6, 1.5, 1.6, -90, 90)[1:] + [(0, 3.2)], [(2, 3.2), (4, 6)]],
    "S": [arc(2, 1.5, 1.9, 1.5, -20, -270, 10) + arc(2, 4.5, 2.0, 1.5, -90, 160, 10)[1:]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "U": [[(0, 0), (0, 4)] + arc(2, 4, 2, 2, 180, 0, 10)[1:] + [(4, 0)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "W": [[(0, 0), (1, 6), (2, 2.4), (3, 6), (4, 0)]],
    "X": [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "Z": [[(0, 0), (4, 0), (0, 6), (4, 6)]],
    "0": [arc(2, 3, 2, 3, 0, 360, 24)],
    "1": [[(0.8, 1.2), (2.2, 0), (2.2, 6)], [(0.8, 6), (3.6, 6)]],
    "2": [arc(2, 1.8, 1.9, 1.8, 200, 360, 8) + arc(2, 1.8, 1.9, 1.8, 0, 40, 4)[1:] + [(0, 6), (4, 6)]],
    "3": [arc(2, 1.5, 1.8, 1.5, 200, 450, 10) + arc(2, 4.5, 2, 1.5, 270, 520, 10)[1:]],
    "4": [[(3, 6), (3, 0), (0, 4.2), (4, 4.2)]],
    "5": [[(3.8, 0), (0.4, 0), (0.2, 2.6)] + arc(2, 4.1, 2, 1.9, 230, 480, 12)[1:]],
    "6": [arc(2, 4.1, 1.9, 1.9, 0, 360, 16), arc(4, 4.1, 3.9, 4.1, 180, 250, 8)],
    "7": [[(0, 0), (4, 0), (1.4, 6)]],
    "8": [arc(2, 1.5, 1.6, 1.5, 0, 360, 16), arc(2, 4.5, 2, 1.5, 0, 360, 16)],
    "9": [arc(2, 1.9, 1.9, 1.9, 0, 360, 16), arc(0, 1.9, 3.9, 4.1, 0, 70, 8)],
    "-": [[(0.6, 3.2), (3.4, 3.2)]],
    ".": [[(2, 6)]],
    "!": [[(2, 0), (2, 4.2)], [(2, 6)]],
    "%": [arc(0.9, 1.0, 0.9, 1.0, 0, 360, 10), arc(3.1, 5.0, 0.9, 1.0, 0, 360, 10), [(3.6, 0), (0.4, 6)]],
}
ADVANCE = {"I": 4, "1": 4, ".": 2.2, "!": 2.2, " ": 3.2, "M": 5, "W": 5}
# Pairs whose shapes leave a hole between them at the plain advance ("L" is open at the top,
# "V" at the bottom): without these a large title reads "SAL VO".
KERN = {"LV": -2.2, "LT": -2.0, "LY": -2.0, "LW": -1.8, "AV": -1.0, "VA": -1.0, "AT": -0.8, "TA": -0.8,
        "AY": -0.8, "YA": -0.8, "VO": -0.4, "OV": -0.4}


def text_strokes(text, x, y, size, spacing=1.6, kern=False):
    """Strokes of a line whose top-left is (x, y); size is the cap height in pixels. `kern`
    closes up the pairs in KERN (titles; the small baked texts keep their spacing)."""
    k = size / 6.0
    out, cx = [], x
    for i, ch in enumerate(text):
        if kern and i:
            cx += KERN.get(text[i - 1:i + 1], 0) * k
        g = GLYPHS.get(ch)
        if g:
            sx = 1.25 if ch in "MW" else 1.0
            off = -0.5 if ch in "I1.!" else 0.0
            for s in g:
                out.append([(cx + (px * sx + off) * k, y + py * k) for px, py in s])
        cx += (ADVANCE.get(ch, 4) + spacing) * k
    return out, cx - spacing * k - x


def text_width(text, size, spacing=1.6, kern=False):
    return text_strokes(text, 0, 0, size, spacing, kern)[1]


def draw_text(c, text, cx, cy, size, color, weight=0.16, shadow=True, align="center", spacing=1.6):
    """A line centred (or left-aligned) on (cx, cy); weight is the stroke's half width per cap height."""
    c.caps.append(size)
    w = text_width(text, size, spacing)
    x = cx - w / 2 if align == "center" else cx
    strokes, _ = text_strokes(text, x, cy - size / 2, size, spacing)
    if not strokes:
        return
    half = size * weight
    if shadow:
        sh = [[(px + size * 0.06, py + size * 0.09) for px, py in s] for s in strokes]
        paint(c, sd_strokes(sh, half), INK, 0.45)
    paint(c, sd_strokes(strokes, half), color)


# ---- Pieces ---------------------------------------------------------------------------------


def panel(c, x0, y0, x1, y1, r, top, bottom, rim=None, rim_w=3):
    if rim:
        paint(c, sd_round_rect(x0, y0, x1, y1, r), rim)
        x0, y0, x1, y1, r = x0 + rim_w, y0 + rim_w, x1 - rim_w, y1 - rim_w, max(1, r - rim_w)
    paint(c, sd_round_rect(x0, y0, x1, y1, r), vgrad(top, bottom, y0, y1))
    # A soft gloss on the upper half.
    paint(c, sd_round_rect(x0 + 2, y0 + 2, x1 - 2, (y0 + y1) / 2, max(1, r - 2)), WHITE, 0.10)


def padlock(c, cx, cy, s, color=WHITE):
    paint(c, sd_ring(cx, cy - s * 0.35, s * 0.32, s * 0.08), color)
    paint(c, sd_round_rect(cx - s * 0.5, cy - s * 0.3, cx + s * 0.5, cy + s * 0.45, s * 0.1), color)
    paint(c, sd_circle(cx, cy + 0.02 * s, s * 0.1), INK)
    paint(c, sd_strokes([[(cx, cy + 0.05 * s), (cx, cy + 0.25 * s)]], s * 0.05), INK)


def coin(c, cx, cy, r):
    paint(c, sd_circle(cx, cy, r), (0.72, 0.5, 0.08))
    paint(c, sd_circle(cx, cy - r * 0.06, r * 0.9), vgrad((1.0, 0.86, 0.35), (0.93, 0.64, 0.12), cy - r, cy + r))
    paint(c, sd_ring(cx, cy, r * 0.66, r * 0.06), (0.78, 0.55, 0.1))
    strokes, _ = text_strokes("S", cx - r * 0.26, cy - r * 0.4, r * 0.8)
    paint(c, sd_strokes(strokes + [[(cx, cy - r * 0.55), (cx, cy + r * 0.55)]], r * 0.09), (0.68, 0.45, 0.05))


def truck(c, x, y, w, tubes, body, dark, elevation=32, wheels=4):
    """A launcher truck seen from the side, facing right, standing on y, `w` pixels long."""
    h = w * 0.2
    # Chassis, cab and wheels.
    paint(c, sd_round_rect(x, y - h * 1.25, x + w * 0.72, y - h * 0.45, h * 0.12), body)
    paint(c, sd_round_rect(x + w * 0.7, y - h * 1.75, x + w, y - h * 0.45, h * 0.22), body)
    paint(c, sd_round_rect(x + w * 0.8, y - h * 1.6, x + w * 0.96, y - h * 1.12, h * 0.1), (0.55, 0.7, 0.78))
    paint(c, sd_round_rect(x - w * 0.02, y - h * 0.62, x + w * 1.02, y - h * 0.4, h * 0.08), dark)
    r = h * 0.42
    for i in range(wheels):
        wx = x + w * (0.14 + 0.74 * i / max(1, wheels - 1))
        paint(c, sd_circle(wx, y - r, r), INK)
        paint(c, sd_circle(wx, y - r, r * 0.45), GREY)
    # The rack of tubes on its cradle, elevated.
    a = math.radians(elevation)
    px, py = x + w * 0.3, y - h * 1.3
    length = w * 0.55
    tube = h * 0.36
    rows = 2 if tubes == 4 else 1
    cols = 2 if tubes == 4 else tubes
    paint(c, sd_polygon([(px - h * 0.3, py), (px + h * 0.3, py), (px + h * 0.1, py - h * 0.35), (px - h * 0.1, py - h * 0.35)]), dark)
    for row in range(rows):
        for col in range(cols):
            off = (row * tube * 1.05) + col * tube * 0.22
            bx, by = px - math.sin(a) * off, py - h * 0.3 - math.cos(a) * off
            ex, ey = bx + math.cos(a) * length, by - math.sin(a) * length
            shade = mix(body, INK, 0.25 + 0.12 * col)
            paint(c, sd_strokes([[(bx, by), (ex, ey)]], tube * 0.5), shade)
            paint(c, sd_circle(ex, ey, tube * 0.42), RED)


# ---- Sprites --------------------------------------------------------------------------------


def pip(full):
    c = Canvas(40, 56)
    if full:
        panel(c, 3, 3, 37, 53, 9, (0.55, 0.95, 0.45), (0.18, 0.62, 0.2), rim=(0.06, 0.2, 0.06), rim_w=3)
    else:
        paint(c, sd_round_rect(3, 3, 37, 53, 9), (0.06, 0.07, 0.08), 0.75)
        paint(c, sd_round_rect(7, 7, 33, 49, 6), (0.28, 0.3, 0.32), 0.6)
    return c


def round_face(color):
    c = Canvas(128, 128)
    paint(c, sd_circle(64, 64, 60), mix(color, INK, 0.5))
    paint(c, sd_circle(64, 64, 55), vgrad(mix(color, WHITE, 0.2), color, 9, 119))
    paint(c, sd_round_rect(22, 14, 106, 60, 23), WHITE, 0.1)
    return c


def speaker(c, on):
    paint(c, sd_polygon([(30, 52), (46, 52), (66, 34), (66, 94), (46, 76), (30, 76)]), WHITE)
    if on:
        paint(c, sd_strokes([arc(66, 64, 14, 16, -50, 50, 8)], 4.2), WHITE)
        paint(c, sd_strokes([arc(66, 64, 26, 28, -50, 50, 10)], 4.2), WHITE)
    else:
        paint(c, sd_strokes([[(76, 50), (100, 78)], [(100, 50), (76, 78)]], 5), (1.0, 0.45, 0.4))


def sound_icon(on):
    c = round_face(STEEL if on else SLATE_LIGHT)
    speaker(c, on)
    return c


def music_icon(on):
    c = round_face(STEEL if on else SLATE_LIGHT)
    paint(c, sd_strokes([[(52, 86), (52, 36), (84, 28), (84, 78)]], 4.5), WHITE)
    paint(c, sd_strokes([[(52, 44), (84, 36)]], 6), WHITE)
    paint(c, sd_circle(44, 87, 10), WHITE)
    paint(c, sd_circle(76, 79, 10), WHITE)
    if not on:
        paint(c, sd_strokes([[(30, 30), (98, 98)]], 6), mix(SLATE_LIGHT, INK, 0.3))
        paint(c, sd_strokes([[(30, 30), (98, 98)]], 4), (1.0, 0.45, 0.4))
    return c


def big_button(label, top, bottom, rim, icon=None):
    c = Canvas(360, 112)
    paint(c, sd_round_rect(4, 10, 356, 110, 24), INK, 0.35)
    panel(c, 4, 4, 356, 104, 24, top, bottom, rim=rim, rim_w=4)
    if icon == "play":
        w = text_width(label, 40)
        draw_text(c, label, 180 - 22, 54, 40, WHITE)
        x = 180 - 22 + w / 2 + 22
        paint(c, sd_polygon([(x, 36), (x + 28, 54), (x, 72)]), WHITE)
    elif icon == "coin":
        w = text_width(label, 42)
        draw_text(c, label, 180 + 24, 54, 42, WHITE)
        coin(c, 180 + 24 - w / 2 - 40, 54, 24)
    else:
        draw_text(c, label, 180, 54, 40, WHITE)
    return c


GUNS = [
    # name, tubes, body colour, dark colour, firepower, range, armour
    ("M1 HORNET", 1, (0.42, 0.48, 0.3), (0.24, 0.28, 0.17), 0.25, 0.55, 0.4),
    ("M2 VIPER", 2, (0.74, 0.64, 0.42), (0.45, 0.38, 0.24), 0.5, 0.65, 0.55),
    ("M3 TEMPEST", 3, (0.3, 0.4, 0.3), (0.16, 0.22, 0.16), 0.75, 0.8, 0.7),
    ("M4 THUNDER", 4, (0.42, 0.45, 0.48), (0.22, 0.24, 0.26), 1.0, 1.0, 0.9),
]


def gun_thumb(i, locked):
    name, tubes, body, dark = GUNS[i][:4]
    c = Canvas(240, 150)
    panel(c, 3, 3, 237, 147, 16, (0.28, 0.34, 0.4), (0.14, 0.17, 0.2), rim=(0.45, 0.52, 0.58) if not locked else (0.2, 0.22, 0.24))
    # A strip of ground, and the name under it as large as the card allows.
    paint(c, sd_round_rect(14, 94, 226, 102, 4), (0.3, 0.36, 0.24))
    truck(c, 48, 96, 144, tubes, body if not locked else mix(body, GREY, 0.65), dark)
    draw_text(c, name, 120, 124, 25, WHITE if not locked else (0.75, 0.75, 0.75), weight=0.13, spacing=1.0)
    if locked:
        paint(c, sd_round_rect(3, 3, 237, 147, 16), INK, 0.35)
        paint(c, sd_circle(204, 34, 24), (0.1, 0.11, 0.12), 0.85)
        padlock(c, 204, 36, 26, (0.98, 0.75, 0.2))
    else:
        paint(c, sd_circle(206, 32, 18), GREEN_DARK)
        paint(c, sd_strokes([[(196, 32), (203, 40), (216, 24)]], 3.5), WHITE)
    return c


def gun_info(i):
    name, tubes, body, dark = GUNS[i][:4]
    c = Canvas(520, 300)
    panel(c, 2, 2, 518, 298, 22, (0.16, 0.19, 0.22), (0.09, 0.1, 0.12), rim=(0.36, 0.42, 0.48))
    draw_text(c, name, 28, 40, 30, AMBER, align="left")
    truck(c, 340, 132, 158, tubes, body, dark, elevation=26)
    # The small text as high as the least label's where the store shows this smallest.
    draw_text(c, TAGLINES[i], 28, 88, 26, (0.72, 0.76, 0.8), shadow=False, align="left")
    # Rockets in one volley, and the damage they do together.
    y = 170
    draw_text(c, "ROCKETS", 28, y, 26, (0.82, 0.85, 0.88), shadow=False, align="left")
    for t in range(tubes):
        x = 212 + t * 70
        paint(c, sd_strokes([[(x, y), (x + 54, y)]], 6), (0.92, 0.92, 0.88))
        paint(c, sd_polygon([(x + 54, y - 6), (x + 68, y), (x + 54, y + 6)]), RED)
    y = 240
    draw_text(c, "DAMAGE", 28, y, 26, (0.82, 0.85, 0.88), shadow=False, align="left")
    paint(c, sd_round_rect(212, y - 11, 400, y + 11, 11), (0.05, 0.06, 0.07))
    paint(c, sd_round_rect(214, y - 9, 214 + 184 * tubes / 4.0, y + 9, 9),
          vgrad(mix(AMBER, WHITE, 0.25), AMBER_DARK, y - 9, y + 9))
    draw_text(c, "%d" % (50 * tubes), 418, y, 26, WHITE, shadow=False, align="left")
    return c


# Short enough to stand left of the truck at the size of the least label.
TAGLINES = ["LIGHT. QUICK.", "DESERT TRUCK.", "HEAVY 6X6.", "THE BIG ONE."]


MISSIONS = [
    ("BUNKER LINE", (0.42, 0.62, 0.34), (0.55, 0.72, 0.9)),
    ("TANK COLUMN", (0.76, 0.66, 0.44), (0.93, 0.68, 0.45)),
    ("FORTIFIED BASE", (0.45, 0.5, 0.38), (0.55, 0.58, 0.64)),
    ("COASTAL ASSAULT", (0.78, 0.72, 0.52), (0.45, 0.7, 0.9)),
]


def mission_card(i, locked):
    name, ground, sky = MISSIONS[i]
    c = Canvas(256, 320)
    rim = (0.95, 0.7, 0.25) if not locked else (0.22, 0.24, 0.26)
    paint(c, sd_round_rect(2, 2, 254, 318, 20), rim)
    paint(c, sd_round_rect(7, 7, 249, 313, 16), vgrad(mix(sky, WHITE, 0.25), sky, 7, 190))
    # Hills and ground.
    paint(c, sd_polygon([(7, 190), (60, 150), (110, 175), (170, 140), (249, 180), (249, 313), (7, 313)]), mix(ground, INK, 0.25))
    paint(c, sd_round_rect(7, 188, 249, 313, 14), vgrad(ground, mix(ground, INK, 0.35), 188, 313))
    if i == 0:
        for k, x in enumerate((60, 128, 196)):
            paint(c, sd_round_rect(x - 26, 168 + k % 2 * 8, x + 26, 196 + k % 2 * 8, 6), (0.55, 0.54, 0.5))
            paint(c, sd_round_rect(x - 16, 178 + k % 2 * 8, x + 16, 184 + k % 2 * 8, 2), INK)
    elif i == 1:
        for k in range(3):
            x, y = 50 + k * 72, 200 - k * 14
            paint(c, sd_round_rect(x - 28, y - 12, x + 28, y + 8, 5), (0.4, 0.43, 0.3))
            paint(c, sd_round_rect(x - 13, y - 24, x + 13, y - 10, 5), (0.34, 0.37, 0.25))
            paint(c, sd_strokes([[(x + 10, y - 18), (x + 40, y - 22)]], 3), (0.28, 0.3, 0.2))
    elif i == 2:
        paint(c, sd_round_rect(30, 160, 226, 200, 4), (0.52, 0.5, 0.46))
        for x in (44, 128, 212):
            paint(c, sd_round_rect(x - 14, 128, x + 14, 200, 3), (0.46, 0.44, 0.4))
            paint(c, sd_round_rect(x - 20, 120, x + 20, 134, 3), (0.38, 0.36, 0.33))
        paint(c, sd_strokes([[(60, 80), (110, 70)]], 4), (0.3, 0.32, 0.34))
    else:
        paint(c, sd_round_rect(7, 166, 249, 236, 4), (0.2, 0.45, 0.65))
        paint(c, sd_polygon([(50, 188), (210, 188), (196, 208), (64, 208)]), (0.45, 0.48, 0.52))
        paint(c, sd_round_rect(104, 164, 150, 188, 3), (0.6, 0.62, 0.66))
        paint(c, sd_round_rect(140, 150, 152, 168, 2), (0.3, 0.3, 0.32))
    # The title plate; a name too long for one line at the size of the least label takes two.
    paint(c, sd_round_rect(7, 206, 249, 313, 14), INK, 0.6)
    draw_text(c, "MISSION %d" % (i + 1), 128, 228, 21, AMBER)
    words = name.split(" ")
    lines = [name] if text_width(name, 21) <= 226 else [" ".join(words[:1]), " ".join(words[1:])]
    for k, line in enumerate(lines):
        draw_text(c, line, 128, (272 if len(lines) == 1 else 260) + k * 32, 21, WHITE)
    if locked:
        paint(c, sd_round_rect(2, 2, 254, 318, 20), (0.1, 0.11, 0.12), 0.72)
        paint(c, sd_circle(128, 112, 44), (0.05, 0.05, 0.06), 0.8)
        padlock(c, 128, 116, 46, (0.85, 0.86, 0.88))
        draw_text(c, "LOCKED", 128, 180, 22, (0.85, 0.86, 0.88))
    return c


def arrow(direction):
    c = Canvas(128, 128)
    pts = [(34, 64), (80, 24), (80, 104)]
    paint(c, sd_polygon(pts), WHITE)
    paint(c, sd_round_rect(72, 50, 100, 78, 4), WHITE)
    if direction == "right":
        c.px = flip_h(c)
    elif direction in ("up", "down"):
        c.px = rotate90(c, direction == "down")
    return c


def flip_h(c):
    out = [0.0] * len(c.px)
    for y in range(c.h):
        for x in range(c.w):
            i, j = (y * c.w + x) * 4, (y * c.w + (c.w - 1 - x)) * 4
            out[j:j + 4] = c.px[i:i + 4]
    return out


def rotate90(c, clockwise):
    """A left-pointing square image turned to point up (or down)."""
    out = [0.0] * len(c.px)
    n = c.w
    for y in range(n):
        for x in range(n):
            # Up: what points left (-x) must point up (-y).
            sx, sy = (y, n - 1 - x) if not clockwise else (n - 1 - y, x)
            i, j = (sy * n + sx) * 4, (y * n + x) * 4
            out[j:j + 4] = c.px[i:i + 4]
    return out


def pause_icon():
    c = Canvas(96, 96)
    paint(c, sd_round_rect(26, 22, 42, 74, 4), WHITE)
    paint(c, sd_round_rect(54, 22, 70, 74, 4), WHITE)
    return c


def radar_icon():
    c = Canvas(96, 96)
    paint(c, sd_ring(48, 48, 34, 3.5), WHITE)
    paint(c, sd_ring(48, 48, 19, 3), WHITE, 0.8)
    paint(c, sd_strokes([[(48, 48), (74, 26)]], 3.5), WHITE)
    paint(c, sd_circle(62, 60, 5), (0.5, 1.0, 0.5))
    return c


def crosshair():
    c = Canvas(128, 128)
    col = (1.0, 0.35, 0.25)
    paint(c, sd_ring(64, 64, 34, 3), col)
    for a, b in (((64, 8), (64, 40)), ((64, 88), (64, 120)), ((8, 64), (40, 64)), ((88, 64), (120, 64))):
        paint(c, sd_strokes([[a, b]], 3), col)
    paint(c, sd_circle(64, 64, 4), col)
    return c


def radar_frame():
    c = Canvas(256, 256)
    col = (0.45, 0.95, 0.5)
    paint(c, sd_round_rect(0, 0, 256, 256, 10), (0.05, 0.2, 0.08))
    c2 = Canvas(256, 256)
    # Cut the inside out: keep the frame only.
    for i in range(0, len(c.px), 4):
        c2.px[i:i + 4] = c.px[i:i + 4]
    for y in range(8, 248):
        for x in range(8, 248):
            c2.px[(y * 256 + x) * 4 + 3] = 0.0
    paint(c2, sd_round_rect(7, 7, 249, 249, 4), (0, 0, 0), 0)
    for (x, y, dx, dy) in ((10, 10, 1, 1), (246, 10, -1, 1), (10, 246, 1, -1), (246, 246, -1, -1)):
        paint(c2, sd_strokes([[(x, y + dy * 34), (x, y), (x + dx * 34, y)]], 3), col)
    paint(c2, sd_strokes([[(128, 116), (128, 140)], [(116, 128), (140, 128)]], 1.5), col, 0.8)
    return c2


def health_bar():
    c = Canvas(64, 16)
    paint(c, sd_round_rect(0, 0, 64, 16, 4), INK)
    paint(c, sd_round_rect(2, 2, 62, 14, 3), vgrad((1.0, 0.45, 0.3), (0.75, 0.12, 0.08), 2, 14))
    return c


def star(lit):
    """A five-pointed star: gold when won, a dark hollow when not."""
    c = Canvas(64, 64)

    def points(r_out, r_in):
        pts = []
        for k in range(10):
            a = math.radians(-90 + k * 36)
            r = r_out if k % 2 == 0 else r_in
            pts.append((32 + r * math.cos(a), 34 + r * math.sin(a)))
        return pts

    paint(c, sd_polygon(points(31, 13)), INK, 0.8 if lit else 0.55)
    if lit:
        paint(c, sd_polygon(points(26, 11)), vgrad((1.0, 0.9, 0.45), AMBER, 6, 58))
    else:
        paint(c, sd_polygon(points(26, 11)), (0.3, 0.32, 0.35), 0.7)
    return c


def coin_icon():
    c = Canvas(64, 64)
    coin(c, 32, 32, 28)
    return c


def logo():
    c = Canvas(1024, 300)
    text = "SALVO"
    size = 170
    w = text_width(text, size, spacing=1.2, kern=True)
    x = 512 - w / 2
    strokes, _ = text_strokes(text, x, 50, size, spacing=1.2, kern=True)
    half = size * 0.11
    sh = [[(px + 9, py + 12) for px, py in s] for s in strokes]
    paint(c, sd_strokes(sh, half + 8), INK, 0.55)
    paint(c, sd_strokes(strokes, half + 9), (0.1, 0.08, 0.05))
    paint(c, sd_strokes(strokes, half), vgrad((1.0, 0.86, 0.42), (0.9, 0.42, 0.08), 50, 50 + size))
    # A rocket streaking under the name.
    paint(c, sd_strokes([[(150, 262), (780, 250)]], 5), (1.0, 0.8, 0.45), 0.7)
    paint(c, sd_strokes([[(200, 261), (780, 250)]], 2.5), WHITE, 0.9)
    paint(c, sd_polygon([(780, 240), (830, 249), (780, 260)]), WHITE)
    paint(c, sd_polygon([(830, 249), (852, 249.5), (830, 250)]), RED)
    return c


def splash_art():
    """A wide dusk horizon with the launcher firing, behind the splash's title."""
    c = Canvas(640, 360)
    paint(c, sd_round_rect(0, 0, 640, 360, 0), vgrad((0.12, 0.16, 0.3), (0.95, 0.52, 0.25), 0, 260))
    paint(c, sd_circle(470, 250, 60), (1.0, 0.78, 0.45), 0.9)
    paint(c, sd_polygon([(0, 260), (90, 230), (180, 250), (300, 215), (420, 248), (520, 225), (640, 240), (640, 360), (0, 360)]),
          (0.12, 0.1, 0.12))
    paint(c, sd_round_rect(0, 280, 640, 360, 0), (0.07, 0.06, 0.07))
    truck(c, 90, 300, 220, 4, (0.1, 0.09, 0.1), (0.05, 0.05, 0.05), elevation=38)
    for k, (x, y) in enumerate(((332, 92), (398, 54), (462, 30))):
        paint(c, sd_strokes([[(258 - k * 5, 150 + k * 4), (x, y)]], 2.5), (1.0, 0.8, 0.5), 0.55)
        paint(c, sd_circle(x, y, 4), WHITE)
    return c


def fade():
    """Black fading out to the right: behind a menu's column of buttons."""
    c = Canvas(256, 8)
    for y in range(8):
        for x in range(256):
            # Clear at both ends, so the texture's wrap leaves no seam at either edge.
            c.blend(x, y, INK, 0.0 if x < 4 else 0.62 * max(0.0, 1 - (x - 4) / 236.0) ** 1.4)
    return c


SPRITES = {
    "fade": fade,
    "pip_full": lambda: pip(True),
    "pip_empty": lambda: pip(False),
    "sound_on": lambda: sound_icon(True),
    "sound_off": lambda: sound_icon(False),
    "music_on": lambda: music_icon(True),
    "music_off": lambda: music_icon(False),
    "buy": lambda: big_button("BUY", mix(AMBER, WHITE, 0.2), AMBER_DARK, (0.4, 0.2, 0.02), icon="coin"),
    "play": lambda: big_button("PLAY", (0.45, 0.78, 0.4), GREEN_DARK, (0.08, 0.25, 0.08), icon="play"),
    "arrow_left": lambda: arrow("left"),
    "arrow_right": lambda: arrow("right"),
    "arrow_up": lambda: arrow("up"),
    "arrow_down": lambda: arrow("down"),
    "pause": pause_icon,
    "radar": radar_icon,
    "crosshair": crosshair,
    "radar_frame": radar_frame,
    "healthbar": health_bar,
    "coin": coin_icon,
    "star_on": lambda: star(True),
    "star_off": lambda: star(False),
    "logo": logo,
    "splash_art": splash_art,
}
for _i in range(4):
    SPRITES["gun%d" % (_i + 1)] = (lambda i: lambda: gun_thumb(i, False))(_i)
    SPRITES["gun%d_info" % (_i + 1)] = (lambda i: lambda: gun_info(i))(_i)
    SPRITES["mission%d" % (_i + 1)] = (lambda i: lambda: mission_card(i, False))(_i)
    if _i > 0:
        SPRITES["gun%d_locked" % (_i + 1)] = (lambda i: lambda: gun_thumb(i, True))(_i)
        SPRITES["mission%d_locked" % (_i + 1)] = (lambda i: lambda: mission_card(i, True))(_i)


class Sketch(Canvas):
    """A canvas that only takes notes of the text drawn on it, painting nothing: quick enough
    for a test to ask every sprite what it bakes in."""

    def shape(self, sdf, bbox, fill, alpha=1.0, soft=1.0):
        pass


def baked_text(name):
    """A sprite's width and height and the cap height of the smallest text it bakes in (None
    for none), found without painting it."""
    global Canvas
    painting = Canvas
    Canvas = Sketch
    try:
        c = SPRITES[name]()
    finally:
        Canvas = painting
    return c.w, c.h, min(c.caps) if c.caps else None


def app_icon(size):
    """The game's icon: a launcher truck firing, on an amber tile."""
    c = Canvas(size, size)
    k = size / 256.0
    panel(c, 0, 0, size, size, 48 * k, (0.99, 0.74, 0.25), (0.80, 0.42, 0.07))
    paint(c, sd_circle(196 * k, 62 * k, 22 * k), WHITE, 0.85)
    paint(c, sd_strokes([[(150 * k, 108 * k), (186 * k, 74 * k)]], 5 * k), WHITE, 0.7)
    truck(c, 36 * k, 196 * k, 184 * k, 4, OLIVE, mix(OLIVE, INK, 0.5), elevation=38)
    paint(c, sd_round_rect(18 * k, 194 * k, 238 * k, 206 * k, 6 * k), mix(AMBER_DARK, INK, 0.4))
    draw_text(c, "SALVO", 128 * k, 230 * k, 30 * k, WHITE)
    return c


ICON_SIZES = (512, 192, 128)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "textures", "ui"))
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--icons")
    args = ap.parse_args(argv)
    if args.icons:
        os.makedirs(args.icons, exist_ok=True)
        for size in ICON_SIZES:
            app_icon(size).png(os.path.join(args.icons, "icon-%d.png" % size))
            print("wrote icon-%d.png" % size)
        return 0
    if args.list:
        print("\n".join(sorted(SPRITES)))
        return 0
    os.makedirs(args.out, exist_ok=True)
    for name in sorted(SPRITES):
        if args.only and name not in args.only:
            continue
        SPRITES[name]().png(os.path.join(args.out, name + ".png"))
        print("wrote", name + ".png")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
