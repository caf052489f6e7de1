#include "engine/ui/UiRect.h"

namespace engine {

Rect placeIn(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
    const float ax0 = parent.x + anchorMin.x * parent.width, ay0 = parent.y + anchorMin.y * parent.height;
    const float ax1 = parent.x + anchorMax.x * parent.width, ay1 = parent.y + anchorMax.y * parent.height;
    // Size adds to the anchor span: anchors 0 and 1 in a parent 200 wide with size -20 give 180,
    // and a centred pivot then leaves 10 on either side. With equal anchors the span is 0 and size
    // is the whole extent.
    const float w = (ax1 - ax0) + size.x, h = (ay1 - ay0) + size.y;
    // The pivot sits at its own fraction of the anchor span, moved by `position`.
    const float px = ax0 + (ax1 - ax0) * pivot.x + position.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + position.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

Rect UiRect::layoutIn(const Rect& parent) const {
    return placeIn(parent, anchorMin, anchorMax, pivot, position, size);
}

ENGINE_COMPONENT(UiRect) {
    t.about("the rectangle of a UI element inside its parent, by anchors, pivot, position and size");
    ENGINE_FIELD(anchorMin).about("lower-left anchor inside the parent, 0 to 1 of its width and height");
    ENGINE_FIELD(anchorMax).about("upper-right anchor inside the parent, 0 to 1 of its width and height");
    ENGINE_FIELD(pivot).about("the element's own point that position places, 0 to 1");
    ENGINE_FIELD(position).about("offset of the pivot from the anchors, in reference pixels");
    ENGINE_FIELD(size).about("width and height beyond the anchors' span, in reference pixels");
}

} // namespace engine
