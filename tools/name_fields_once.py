#!/usr/bin/env python3
"""Rewrites component field registrations that write a field's name twice into the form that
writes it once:

    t.field("Power", &Fire::Power)            ->  ENGINE_FIELD(Power)
    t.field("mass", &RigidBody::mass_)        ->  ENGINE_FIELD(mass_)

Anything chained after the call (.range(...), .unit(...)) is kept. A registration whose name
differs from its member (beyond a private member's trailing underscore), or that reaches the
member through an accessor struct, is left alone and listed, to be rewritten by hand (the class
gets ENGINE_FIELDS_FRIEND). The old form no longer compiles (its static_assert points here).

usage: tools/name_fields_once.py [FILE_OR_DIR ...]   (default: the whole source tree)
"""

import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SKIP = {"build", ".git", "assets", "docs"}
CALL = re.compile(r'\bt\.field\(\s*"([A-Za-z_][A-Za-z_0-9]*)"\s*,\s*(&?)([A-Za-z_][A-Za-z_0-9:]*)::([A-Za-z_][A-Za-z_0-9]*)\s*\)')


def convert(text):
    left = []

    def one(m):
        name, amp, owner, member = m.groups()
        if not amp or member not in (name, name + "_"):
            left.append(m.group(0))
            return m.group(0)
        return "ENGINE_FIELD(%s)" % member

    return CALL.sub(one, text), left


def sources(paths):
    for p in paths:
        if os.path.isfile(p):
            yield p
            continue
        for d, dirs, files in os.walk(p):
            dirs[:] = [x for x in dirs if x not in SKIP and not x.startswith("build")]
            for f in files:
                if f.endswith((".cpp", ".h")):
                    yield os.path.join(d, f)


def main(argv):
    changed, left = 0, []
    for path in sources(argv or [ROOT]):
        if os.path.basename(path) == "ComponentType.h":
            continue  # the registration API itself names the old form
        with open(path) as f:
            text = f.read()
        out, rest = convert(text)
        left += ["%s: %s" % (os.path.relpath(path, ROOT), r) for r in rest]
        if out != text:
            with open(path, "w") as f:
                f.write(out)
            changed += 1
    print("rewrote %d files" % changed)
    for r in left:
        print("left (rewrite by hand): " + r)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
