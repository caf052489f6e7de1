#pragma once
// Lays out the retained UI and routes pointers to it. The UI takes a pointer before the 3D
// view: the UI phase of the frame runs first, and a finger that went down on a UI element
// stays claimed by it until it lifts (fingerClaimed). The topmost element under a point
// wins; a button clicks only when the finger lifts over the same button it went down on.
//
// The state of a press lives on the button or slider it holds, so there is nothing to
// reset when a scene changes.
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/ui/Gui.h"

namespace engine {

class World;
class SceneObject;
class UiRect;
class UiCanvas;

// One laid-out element, in drawing order (the first is drawn first, at the bottom).
struct UiElement {
    SceneObject* object = nullptr;
    UiRect* rect = nullptr;
    const UiCanvas* canvas = nullptr;
    Rect screen;     // pixels, origin bottom-left
    Vec2 pixelScale; // screen pixels per reference pixel, element scale included
};

class UiSystem {
public:
    // Lays out every active canvas for a screen of `screen` pixels and fills `out` (cleared
    // first) in drawing order: canvases by sortOrder, each depth first, parents under children.
    static void layout(const World& world, Vec2 screen, std::vector<UiElement>& out);
    // The topmost element that takes pointers under a point (pixels, origin top-left).
    static SceneObject* hitTest(const std::vector<UiElement>& elements, Vec2 pointTopLeft, Vec2 screen);
    // The button or slider a hit element belongs to: itself or its nearest ancestor that has one.
    static SceneObject* handlerOf(SceneObject* hit);

    // Makes the storage layout and dispatch reuse, before an engine's first frame.
    static void reserve(const World& world);
    // Delivers a frame's pointer events to the UI, in order.
    static void dispatch(World& world, const std::vector<PointerEvent>& pointers, Vec2 screen);

    // Whether a point (pixels, origin top-left) lies on an element that takes pointers.
    static bool pointerOverUi(const World& world, Vec2 pointTopLeft, Vec2 screen);
    // The screen rectangles (pixels, origin bottom-left) of the laid-out elements that take
    // pointers, in drawing order: the surfaces (buttons, a dialog's backdrop) that hide what
    // the GUI, drawn after the UI, would otherwise draw over them.
    static void pointerSurfaces(const World& world, Vec2 screen, std::vector<Rect>& out);
    // Whether a finger is held by a button or slider it went down on.
    static bool fingerClaimed(const World& world, int finger);
    // Where an element is on screen now (pixels, origin bottom-left); nullopt if it is not laid out.
    static std::optional<Rect> screenRectOf(const World& world, const SceneObject& element, Vec2 screen);
};

} // namespace engine
