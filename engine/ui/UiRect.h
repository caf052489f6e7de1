#pragma once
// The rectangle of a retained-UI element, laid out inside its parent's rectangle (or the
// canvas) by anchors, a pivot, a position and a size, all in the canvas's reference pixels
// with the origin at the bottom-left corner. The transform's local scale scales the element
// and its children about the pivot.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/ui/Gui.h"

namespace engine {

// [x, y, width, height] in data.
template <> struct FieldTraits<Rect> {
    static std::string name() { return "rectangle"; }
    static std::string read(const Value& v, Rect& out, LoadContext&) {
        return detail::readFloats(v, &out.x, 4);
    }
    static Value write(const Rect& r, const DumpContext&) { return detail::writeFloats(&r.x, 4); }
};

// A rectangle placed inside `parent` by anchors, a pivot, a position and a size.
Rect placeIn(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size);

class UiRect final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}; // parent-relative, 0..1
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f}; // own-relative, 0..1
    Vec2 position;          // of the pivot from the anchors' reference point
    Vec2 size{100, 100};    // added to the anchors' span

    // This element's rectangle inside a parent rectangle, before scaling.
    Rect layoutIn(const Rect& parent) const;
    // Where the element was on screen in the last layout: pixels, origin bottom-left.
    Rect screenRect() const { return screen_; }
    // Canvas pixels per reference pixel, times the element scale, in the last layout.
    Vec2 pixelScale() const { return pixelScale_; }

    // Layout side.
    void setLayout(Rect screen, Vec2 pixelScale) {
        screen_ = screen;
        pixelScale_ = pixelScale;
    }

private:
    Rect screen_;
    Vec2 pixelScale_{1, 1};
};

} // namespace engine
