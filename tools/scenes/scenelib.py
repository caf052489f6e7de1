"""Building blocks for the scene generator: rotations as the engine computes them, object and
component descriptions, UI layout helpers and a JSON writer that keeps files readable."""

import json
import math

# ---- Rotations (x, y, z, w), as engine/Math does them ----------------------------------------


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def axis_angle(deg, axis):
    n = math.sqrt(sum(c * c for c in axis))
    h = math.radians(deg) * 0.5
    s = math.sin(h)
    return (axis[0] / n * s, axis[1] / n * s, axis[2] / n * s, math.cos(h))


def euler(x, y, z):
    """Y, then X, then Z, as Quat::euler."""
    return qmul(qmul(axis_angle(y, (0, 1, 0)), axis_angle(x, (1, 0, 0))), axis_angle(z, (0, 0, 1)))


def qrot(q, v):
    x, y, z, w = q
    ux, uy, uz = x, y, z
    tx = 2 * (uy * v[2] - uz * v[1])
    ty = 2 * (uz * v[0] - ux * v[2])
    tz = 2 * (ux * v[1] - uy * v[0])
    return (v[0] + tx * w + (uy * tz - uz * ty),
            v[1] + ty * w + (uz * tx - ux * tz),
            v[2] + tz * w + (ux * ty - uy * tx))


IDENTITY = (0.0, 0.0, 0.0, 1.0)
# Upside down about the forward axis: a frame whose "up" is the world's down and whose
# "right" is the world's left.
FLIP = axis_angle(180, (0, 0, 1))


def r4(q):
    return [round(c, 6) + 0.0 for c in q]


def r3(v):
    return [round(c, 4) + 0.0 for c in v]


# ---- Objects and components --------------------------------------------------------------


def obj(name, pos=None, euler_deg=None, rot=None, scale=None, tag=None, active=None, comps=None, children=None,
        template=None, overrides=None):
    o = {}
    if template:
        o["template"] = template
    if name:
        o["name"] = name
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = r3(pos)
    if euler_deg is not None:
        o["euler"] = r3(euler_deg)
    if rot is not None:
        o["rotation"] = r4(rot)
    if scale is not None:
        o["scale"] = r3(scale)
    if comps:
        o["components"] = comps
    if overrides:
        o["overrides"] = overrides
    if children:
        o["children"] = children
    return o


def copy(template, name=None, pos=None, euler_deg=None, rot=None, scale=None, comps=None, overrides=None, tag=None,
         active=None, children=None):
    return obj(name, pos, euler_deg, rot, scale, tag, active, comps, children, template=template, overrides=overrides)


def comp(type_, **fields):
    c = {"type": type_}
    for k, v in fields.items():
        c[k] = v
    return c


def mesh(kind, size, color, **kw):
    c = {"type": "MeshRenderer", "mesh": kind, "size": r3(size), "color": r3(color)}
    c.update(kw)
    return c


def part(name, kind, pos, size, color, euler_deg=None, rot=None, children=None, **kw):
    """A visible piece of a model."""
    return obj(name, pos, euler_deg, rot, comps=[mesh(kind, size, color, **kw)], children=children)


def call(target, component, op, arg=None):
    b = {"target": target, "component": component, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


# ---- Retained UI ---------------------------------------------------------------------------


def rect(anchor=(0.5, 0.5), pivot=None, pos=(0, 0), size=(100, 100), anchor_max=None):
    a0 = anchor
    a1 = anchor_max if anchor_max else anchor
    return {"type": "UiRect", "anchorMin": list(a0), "anchorMax": list(a1),
            "pivot": list(pivot if pivot else anchor), "position": list(pos), "size": list(size)}


def compact(anchor=(0.5, 0.5), pivot=None, pos=(0, 0), size=(100, 100), anchor_max=None, scale=None, below=None):
    """Where an element goes instead of its rect when the canvas is narrower or lower than
    `below` (width, height) units: the place of a small, dense phone."""
    from ui import COMPACT
    w, h = below if below else COMPACT
    c = rect(anchor, pivot, pos, size, anchor_max)
    c["type"] = "UiCompact"
    c["belowWidth"], c["belowHeight"] = w, h
    if scale is not None:
        c["scale"] = scale
    return c


def stretch(inset=0):
    return rect((0, 0), (0.5, 0.5), (0, 0), (-2 * inset, -2 * inset), anchor_max=(1, 1))


def image(color=(1, 1, 1), sprite=None, alpha=None, raycast=None):
    c = {"type": "UiImage", "color": r3(color)}
    if sprite:
        c["sprite"] = sprite
    if alpha is not None:
        c["alpha"] = alpha
    if raycast is not None:
        c["raycastTarget"] = raycast
    return c


def text(t, size=24, color=(1, 1, 1), align="center", alpha=None):
    c = {"type": "UiText", "text": t, "fontSize": size, "color": r3(color), "alignment": align}
    if alpha is not None:
        c["alpha"] = alpha
    return c


def label(name, t, size=24, color=(1, 1, 1), align="center", r=None):
    return obj(name, comps=[r if r else stretch(), text(t, size, color, align)])


def button(name, r, color, caption=None, on_click=None, sprite="builtin:button", font=28, icon=None, icon_size=None,
           children=None, on_down=None, on_up=None, extra=None, text_color=(1, 1, 1), active=None):
    b = {"type": "UiButton", "sprite": sprite}
    if on_click:
        b["onClick"] = on_click
    if on_down:
        b["onPointerDown"] = on_down
    if on_up:
        b["onPointerUp"] = on_up
    kids = []
    if icon:
        s = icon_size if icon_size else (56, 56)
        kids.append(obj("Icon", comps=[rect(size=s), image(sprite=icon, raycast=False)]))
    if caption:
        kids.append(label("Label", caption, font, text_color))
    if children:
        kids += children
    comps = [r, image(color), b] + (extra or [])
    return obj(name, comps=comps, children=kids, active=active)


# ---- Writing ---------------------------------------------------------------------------------


def _dump(v, indent, width):
    flat = json.dumps(v, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(v, (dict, list)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, list):
        items = [pad + _dump(x, indent + 2, width) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + _dump(x, indent + 2, width) for k, x in v.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write_json(path, value, width=118):
    with open(path, "w") as f:
        f.write(_dump(value, 0, width) + "\n")
