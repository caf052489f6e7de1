#!/usr/bin/env python3
"""Text baked into a UI sprite reads as well as the least label: where a scene shows the sprite
smallest, its capitals stand at least as high as a label's of the least font size. A canvas
unit never shrinks below its least size on a phone, so what holds in units holds on every
screen.
usage: baked_text_test.py"""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "scenes"))

import make_art  # noqa: E402
from ui import FONT_LEAST  # noqa: E402

SCENES = os.path.join(HERE, "..", "..", "assets", "scenes")
# The renderer's font has capitals 0.73 of its size high.
CAP_PER_EM = 0.73

# The element each sprite shows on (those that take turns on one element share it).
PLACES = [
    ("StoreController", "Canvas/Panel/Description", ["gun%d_info" % i for i in (1, 2, 3, 4)]),
    ("StoreController", "Canvas/Guns/Gun1", ["gun1", "gun2", "gun3", "gun4"] + ["gun%d_locked" % i for i in (2, 3, 4)]),
    ("StoreController", "Canvas/Panel/Buy", ["buy", "play"]),
    ("Levels", "Canvas/Cards/Mission1",
     ["mission1", "mission2", "mission3", "mission4"] + ["mission%d_locked" % i for i in (2, 3, 4)]),
]


def find(objects, path):
    head, _, rest = path.partition("/")
    for o in objects:
        if o.get("name") == head:
            return find(o.get("children", []), rest) if rest else o
    raise KeyError(path)


def least_height(scene, path):
    """The least height in canvas units the element takes: its own or its compact placement."""
    with open(os.path.join(SCENES, scene + ".json")) as f:
        o = find(json.load(f)["objects"], path)
    heights = []
    for c in o["components"]:
        if c["type"] in ("UiRect", "UiCompact"):
            if c["anchorMin"][1] != c["anchorMax"][1]:
                raise ValueError("%s: %s: its height follows its parent's" % (scene, path))
            heights.append(c["size"][1] * c.get("scale", 1))
    return min(heights)


class BakedText(unittest.TestCase):
    def test_every_sprite_with_text_has_a_place(self):
        placed = {name for _, _, names in PLACES for name in names}
        for name in make_art.SPRITES:
            if make_art.baked_text(name)[2] is not None:
                self.assertIn(name, placed, "%s bakes in text: say where it shows" % name)

    def test_baked_capitals_are_as_high_as_the_least_labels(self):
        least = FONT_LEAST * CAP_PER_EM
        for scene, path, names in PLACES:
            units = least_height(scene, path)
            for name in names:
                _, h, cap = make_art.baked_text(name)
                shown = cap * units / h
                self.assertGreaterEqual(shown, least - 0.05, "%s on %s/%s: capitals %.1f units high, under %.1f"
                                        % (name, scene, path, shown, least))


if __name__ == "__main__":
    unittest.main()
