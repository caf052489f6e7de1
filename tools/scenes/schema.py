"""Checks what the generator writes against the engine's own description of its components
(`salvo --types`): every component type, every field, every binding's component and
operation, and every number within the field's declared range."""

import json
import os
import subprocess

# Keys of a component entry that are not fields.
COMPONENT_KEYS = {"type", "enabled"}
SCALARS = {"boolean": (bool,), "integer": (int,), "number": (int, float), "string": (str,)}


class SchemaError(Exception):
    pass


def load(types_file=None, salvo=None):
    """The schema from a file written by `salvo --types`, or by running the executable."""
    if types_file:
        with open(types_file) as f:
            text = f.read()
    else:
        if not salvo or not os.access(salvo, os.X_OK):
            raise SchemaError("no salvo executable at %s: build it first, or pass --types FILE "
                              "(written by `salvo --types`)" % salvo)
        text = subprocess.run([salvo, "--types"], check=True, capture_output=True, text=True).stdout
    return Schema(json.loads(text))


def _numbers(v):
    if isinstance(v, bool):
        return
    if isinstance(v, (int, float)):
        yield v
    elif isinstance(v, list):
        for x in v:
            yield from _numbers(x)


class Schema:
    def __init__(self, data):
        self.types = {c["name"]: c for c in data["components"]}
        self.fields = {c["name"]: {f["name"]: f for f in c["fields"]} for c in data["components"]}
        self.ops = {c["name"]: {o["name"] for o in c["operations"]} for c in data["components"]}

    def check_component(self, comp, where):
        t = comp.get("type")
        if t not in self.types:
            raise SchemaError("%s: unknown component type %r" % (where, t))
        for key, value in comp.items():
            if key in COMPONENT_KEYS:
                continue
            f = self.fields[t].get(key)
            at = "%s: component %r: field %r" % (where, t, key)
            if f is None:
                raise SchemaError("%s: no such field (%s has: %s)" % (at, t, ", ".join(self.fields[t]) or "none"))
            kinds = SCALARS.get(f["type"])
            if kinds and (not isinstance(value, kinds) or (isinstance(value, bool) and bool not in kinds)):
                raise SchemaError("%s: expected %s, got %r" % (at, f["type"], value))
            rng = f.get("range")
            if rng:
                lo, hi = rng
                for x in _numbers(value):
                    if x < lo or (hi is not None and x > hi):
                        raise SchemaError("%s: %r is outside the range %s to %s" % (at, x, lo, "no limit" if hi is None else hi))
            if f["type"] == "event bindings":
                for b in value:
                    if b["component"] not in self.types:
                        raise SchemaError("%s: binding to unknown component type %r" % (at, b["component"]))
                    if b["op"] not in self.ops[b["component"]]:
                        raise SchemaError("%s: %s has no operation %r" % (at, b["component"], b["op"]))

    def check_object(self, o, file, parent=""):
        """`o` and its descendants; messages name the file and the object's path."""
        name = o.get("name") or o.get("template")
        path = "%s/%s" % (parent, name) if parent else name
        for c in o.get("components", []):
            self.check_component(c, "%s: object %r" % (file, path))
        for sub, comps in o.get("overrides", {}).items():
            for c in comps:
                self.check_component(c, "%s: object %r" % (file, path + "/" + sub))
        for child in o.get("children", []):
            self.check_object(child, file, path)
