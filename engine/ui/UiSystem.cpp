#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiCompact.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"

namespace engine {
namespace {

// Maps a point of an element's own (unscaled) frame to canvas units: canvas = offset + k * p.
struct Frame {
    Vec2 offset;
    Vec2 k{1, 1};
    Vec2 apply(Vec2 p) const { return {offset.x + k.x * p.x, offset.y + k.y * p.y}; }
};

Rect normalised(Vec2 a, Vec2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Where one element lies, from its parent's rectangle and frame: `own` and `frame` become its
// own; the screen rectangle and scale go to its UiRect. False when it has no UiRect (it then
// passes its parent's rectangle on).
bool place(SceneObject& o, Rect& own, Frame& frame, Vec2 canvasUnits, float factor, Rect& px, Vec2& scale) {
    UiRect* r = o.getComponent<UiRect>();
    if (!r) return false;
    const UiCompact* compact = o.getComponent<UiCompact>();
    const bool folded = compact && compact->enabled() && compact->appliesTo(canvasUnits);
    const Frame parentFrame = frame;
    own = folded ? compact->layoutIn(own) : r->layoutIn(own);
    const Vec2 pivot = folded ? compact->pivot : r->pivot;
    // Element scale acts about the pivot and carries down to the children.
    const Vec3 s3 = o.transform().localScale();
    const float fold = folded ? compact->scale : 1.0f;
    const Vec2 s{s3.x * fold, s3.y * fold};
    const Vec2 p{own.x + own.width * pivot.x, own.y + own.height * pivot.y};
    frame.offset = parentFrame.apply({p.x - s.x * p.x, p.y - s.y * p.y});
    frame.k = {parentFrame.k.x * s.x, parentFrame.k.y * s.y};
    const Rect c =
        normalised(frame.apply({own.x, own.y}), frame.apply({own.x + own.width, own.y + own.height}));
    px = {c.x * factor, c.y * factor, c.width * factor, c.height * factor};
    scale = {std::abs(frame.k.x) * factor, std::abs(frame.k.y) * factor};
    r->setLayout(px, scale);
    return true;
}

// A canvas's root rectangle in its units, and its pixels per unit.
Rect canvasRoot(const UiCanvas& c, Vec2 screen, float& factor) {
    const Rect area = c.area(screen);
    factor = c.scaleFactor({area.width, area.height});
    return {area.x / factor, area.y / factor, area.width / factor, area.height / factor};
}

void walk(SceneObject& o, const Rect& parentRect, const Frame& parentFrame, const UiCanvas& canvas,
          Vec2 canvasUnits, float factor, std::vector<UiElement>& out) {
    if (!o.activeInHierarchy()) return;
    Rect own = parentRect;
    Frame frame = parentFrame;
    if (auto* slider = o.getComponent<UiSlider>()) slider->syncVisuals();
    Rect px;
    Vec2 scale;
    if (place(o, own, frame, canvasUnits, factor, px, scale))
        out.push_back({&o, o.getComponent<UiRect>(), &canvas, px, scale});
    for (Transform* child : o.transform().children()) {
        SceneObject& c = child->object();
        if (c.getComponent<UiCanvas>()) continue; // a canvas of its own: laid out as a root
        walk(c, own, frame, canvas, canvasUnits, factor, out);
    }
}

bool takesPointers(const SceneObject& o) {
    if (auto* b = o.getComponent<UiButton>(); b && b->enabled()) return true;
    if (auto* s = o.getComponent<UiSlider>(); s && s->enabled()) return true;
    if (auto* i = o.getComponent<UiImage>(); i && i->enabled() && i->raycastTarget) return true;
    if (auto* t = o.getComponent<UiText>(); t && t->enabled() && t->raycastTarget) return true;
    return false;
}

// A pointer's place along a horizontal rect, 0 at its left edge (x is the same from either origin).
float along(const Rect& r, Vec2 point) {
    return r.width > 0 ? (point.x - r.x) / r.width : 0.0f;
}

// Storage reused from frame to frame, one set per engine, so layout and dispatch allocate nothing.
struct Scratch {
    std::vector<UiElement> elements;
    std::vector<UiCanvas*> canvases;
    std::vector<UiButton*> buttons;
    std::vector<UiSlider*> sliders;
};
Scratch& scratch(const World& world) {
    return world.engine().classWide<Scratch>();
}

} // namespace

void UiSystem::reserve(const World& world) {
    Scratch& s = scratch(world);
    s.elements.reserve(512);
    s.canvases.reserve(16);
    s.buttons.reserve(128);
    s.sliders.reserve(32);
}

void UiSystem::layout(const World& world, Vec2 screen, std::vector<UiElement>& out) {
    out.clear();
    std::vector<UiCanvas*>& canvases = scratch(world).canvases;
    world.findComponents<UiCanvas>(canvases);
    // Canvases are few: an insertion sort keeps equal orders in creation order without the
    // scratch buffer a library stable sort takes from the heap on every call.
    for (std::size_t i = 1; i < canvases.size(); ++i) {
        UiCanvas* c = canvases[i];
        std::size_t j = i;
        for (; j > 0 && c->sortOrder < canvases[j - 1]->sortOrder; --j) canvases[j] = canvases[j - 1];
        canvases[j] = c;
    }
    for (UiCanvas* c : canvases) {
        if (!c->enabled()) continue;
        float f = 1;
        const Rect root = canvasRoot(*c, screen, f);
        walk(c->object(), root, Frame{}, *c, {root.width, root.height}, f, out);
    }
}

SceneObject* UiSystem::hitTest(const std::vector<UiElement>& elements, Vec2 p, Vec2 screen) {
    const Vec2 q{p.x, screen.y - p.y};
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->screen.contains(q) && takesPointers(*it->object)) return it->object;
    return nullptr;
}

SceneObject* UiSystem::handlerOf(SceneObject* hit) {
    for (SceneObject* o = hit; o;
         o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
        if (o->getComponent<UiButton>() || o->getComponent<UiSlider>()) return o;
        if (o->getComponent<UiCanvas>()) break;
    }
    return nullptr;
}

void UiSystem::dispatch(World& world, const std::vector<PointerEvent>& pointers, Vec2 screen) {
    if (pointers.empty()) return;
    Scratch& s = scratch(world);
    auto& elements = s.elements;
    auto& buttons = s.buttons;
    auto& sliders = s.sliders;
    for (const PointerEvent& e : pointers) {
        // Laid out afresh for each event: a click may have opened or closed a panel.
        layout(world, screen, elements);
        world.findComponents<UiButton>(buttons);
        world.findComponents<UiSlider>(sliders);
        auto sliderT = [&](UiSlider* s) {
            const UiRect* r = s->object().getComponent<UiRect>();
            return r ? along(r->screenRect(), e.position) : s->normalizedValue();
        };
        switch (e.phase) {
        case PointerPhase::Began: {
            bool held = false;
            for (UiButton* b : buttons) held |= b->pressed() && b->pressedBy() == e.fingerId;
            for (UiSlider* s : sliders) held |= s->dragging() && s->draggedBy() == e.fingerId;
            if (held) break; // a second down of a finger already down changes nothing
            SceneObject* h = handlerOf(hitTest(elements, e.position, screen));
            if (!h) break;
            if (auto* b = h->getComponent<UiButton>())
                b->pointerDown(e);
            else if (auto* s = h->getComponent<UiSlider>())
                s->beginDrag(e.fingerId, sliderT(s));
            break;
        }
        case PointerPhase::Moved:
        case PointerPhase::Stationary:
            for (UiSlider* s : sliders)
                if (s->dragging() && s->draggedBy() == e.fingerId) s->dragTo(sliderT(s));
            break;
        case PointerPhase::Ended:
        case PointerPhase::Cancelled: {
            const bool ended = e.phase == PointerPhase::Ended;
            SceneObject* over = ended ? handlerOf(hitTest(elements, e.position, screen)) : nullptr;
            for (UiSlider* s : sliders)
                if (s->dragging() && s->draggedBy() == e.fingerId) {
                    if (ended) s->dragTo(sliderT(s));
                    s->endDrag();
                }
            for (UiButton* b : buttons)
                if (b->pressed() && b->pressedBy() == e.fingerId) b->pointerUp(e, over == &b->object());
            break;
        }
        }
    }
}

bool UiSystem::pointerOverUi(const World& world, Vec2 p, Vec2 screen) {
    auto& elements = scratch(world).elements;
    layout(world, screen, elements);
    return hitTest(elements, p, screen) != nullptr;
}

void UiSystem::pointerSurfaces(const World& world, Vec2 screen, std::vector<Rect>& out) {
    out.clear();
    auto& elements = scratch(world).elements;
    layout(world, screen, elements);
    for (const UiElement& el : elements)
        if (takesPointers(*el.object)) out.push_back(el.screen);
}

bool UiSystem::fingerClaimed(const World& world, int finger) {
    std::vector<UiButton*> buttons;
    world.findComponents<UiButton>(buttons);
    for (UiButton* b : buttons)
        if (b->pressed() && b->pressedBy() == finger) return true;
    std::vector<UiSlider*> sliders;
    world.findComponents<UiSlider>(sliders);
    for (UiSlider* s : sliders)
        if (s->dragging() && s->draggedBy() == finger) return true;
    return false;
}

std::optional<Rect> UiSystem::screenRectOf(const World&, const SceneObject& element, Vec2 screen) {
    if (!element.activeInHierarchy() || !element.getComponent<UiRect>()) return std::nullopt;
    // Only the element's own line of ancestors, from its canvas down: as the full layout
    // places it, at the cost of its depth.
    constexpr int kDeepest = 64;
    SceneObject* chain[kDeepest];
    int n = 0;
    const UiCanvas* canvas = nullptr;
    for (SceneObject* o = const_cast<SceneObject*>(&element); o && n < kDeepest;
         o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
        chain[n++] = o;
        if ((canvas = o->getComponent<UiCanvas>())) break;
    }
    if (!canvas || !canvas->enabled()) return std::nullopt;
    float f = 1;
    Rect own = canvasRoot(*canvas, screen, f);
    const Vec2 units{own.width, own.height};
    Frame frame;
    Rect px;
    Vec2 scale;
    bool placed = false;
    for (int i = n - 1; i >= 0; --i) placed = place(*chain[i], own, frame, units, f, px, scale);
    return placed ? std::optional<Rect>(px) : std::nullopt;
}

} // namespace engine
