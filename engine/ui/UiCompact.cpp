#include "engine/ui/UiCompact.h"

#include "engine/core/ComponentType.h"
#include "engine/ui/UiRect.h"

namespace engine {

bool UiCompact::appliesTo(Vec2 canvas) const {
    // One side below its limit is enough; a canvas exactly at the limit does not fold.
    return (belowWidth > 0 && canvas.x < belowWidth) || (belowHeight > 0 && canvas.y < belowHeight);
}

Rect UiCompact::layoutIn(const Rect& parent) const {
    return placeIn(parent, anchorMin, anchorMax, pivot, position, size);
}

ENGINE_COMPONENT(UiCompact) {
    t.about("another placement for the element on a narrow or short canvas, for small phones");
    ENGINE_FIELD(belowWidth)
        .about("applies when the canvas is narrower than this many reference pixels; 0 never");
    ENGINE_FIELD(belowHeight)
        .about("applies when the canvas is shorter than this many reference pixels; 0 never");
    ENGINE_FIELD(anchorMin).about("lower-left anchor inside the parent while it applies, 0 to 1");
    ENGINE_FIELD(anchorMax).about("upper-right anchor inside the parent while it applies, 0 to 1");
    ENGINE_FIELD(pivot).about("the element's own point that position places while it applies, 0 to 1");
    ENGINE_FIELD(position).about(
        "offset of the pivot from the anchors while it applies, in reference pixels");
    ENGINE_FIELD(size).about(
        "width and height beyond the anchors' span while it applies, in reference pixels");
    ENGINE_FIELD(scale).about("multiplies the element's scale, its text and children too, while it applies");
}

} // namespace engine
