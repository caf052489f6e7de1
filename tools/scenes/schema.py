"""Checks what the generator writes against the engine's own description of its components
(`salvo --types`): every component type, every field, every binding's component and
operation, every number within the field's declared range, and every required field set where
the loader builds the object (a template copy's own settings complete its template's)."""

import copy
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

    def required_fields(self, t):
        return [n for n, f in self.fields.get(t, {}).items() if f.get("required")]

    def check_required(self, files):
        """`files`: file path to its content, scenes and templates. Each scene as the loader builds
        it, and each template that a field names (play copies it as it is) on its own."""
        templates = {os.path.splitext(os.path.basename(p))[0]: v for p, v in files.items()
                     if p.startswith("templates" + os.sep) or p.startswith("templates/")}
        copied_in_play = set()
        for value in files.values():
            for o in value.get("objects", [value]):
                self._named_templates(o, copied_in_play)
        for path, value in sorted(files.items()):
            if "objects" in value:
                for o in value["objects"]:
                    self._check_built(_expand(o, templates), path)
        for name in sorted(copied_in_play & set(templates)):
            self._check_built(_expand(templates[name], templates), "templates/%s.json" % name)

    def _named_templates(self, o, out):
        for comps in [o.get("components", [])] + list(o.get("overrides", {}).values()):
            for c in comps:
                for key, value in c.items():
                    f = self.fields.get(c.get("type"), {}).get(key)
                    if f and f["type"] == "template" and isinstance(value, str):
                        out.add(value)
        for child in o.get("children", []):
            self._named_templates(child, out)

    def _check_built(self, o, file, parent=""):
        name = o.get("name") or o.get("template")
        path = "%s/%s" % (parent, name) if parent else name
        for c in o.get("components", []):
            for field in self.required_fields(c.get("type")):
                if c.get(field) in (None, []):
                    raise SchemaError("%s: object %r: component %r: field %r: required, but not set"
                                      % (file, path, c["type"], field))
        for child in o.get("children", []):
            self._check_built(child, file, path)


def _merge(obj, comps):
    """A copy's component settings over its template's: one entry per type, fields replaced."""
    have = obj.setdefault("components", [])
    for c in comps:
        same = next((x for x in have if x.get("type") == c.get("type")), None)
        if same is None:
            have.append(copy.deepcopy(c))
        else:
            same.update(copy.deepcopy(c))


def _expand(o, templates, depth=0):
    """The object as the loader builds it: copies replaced by their templates, with their settings."""
    if depth > 16:
        raise SchemaError("templates nest more than 16 deep (does a template copy itself?)")
    if "template" not in o:
        out = copy.deepcopy({k: v for k, v in o.items() if k != "children"})
        out["children"] = [_expand(c, templates, depth) for c in o.get("children", [])]
        return out
    t = templates.get(o["template"])
    if t is None:  # not the generator's: the loader finds it or says so
        return {"name": o.get("name") or o["template"], "children": []}
    out = _expand(t, templates, depth + 1)
    if o.get("name"):
        out["name"] = o["name"]
    _merge(out, o.get("components", []))
    for sub, comps in o.get("overrides", {}).items():
        node = out
        for step in sub.split("/"):
            node = next((c for c in node.get("children", []) if (c.get("name") or c.get("template")) == step), None)
            if node is None:
                break
        if node is not None:
            _merge(node, comps)
    out["children"] = out.get("children", []) + [_expand(c, templates, depth) for c in o.get("children", [])]
    return out
