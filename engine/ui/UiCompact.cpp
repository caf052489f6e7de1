#include "engine/ui/UiCompact.h"

#include "engine/core/ComponentType.h"
#include "engine/ui/UiRect.h"

namespace engine {

bool UiCompact::appliesTo(Vec2 canvas) const {
    return (belowWidth > 0 && canvas.x < belowWidth) || (belowHeight > 0 && canvas.y < belowHeight);
}

Rect UiCompact::layoutIn(const Rect& parent) const { return placeIn(parent, anchorMin, anchorMax, pivot, position, size); }

ENGINE_COMPONENT(UiCompact) {
    t.field("belowWidth", &UiCompact::belowWidth);
    t.field("belowHeight", &UiCompact::belowHeight);
    t.field("anchorMin", &UiCompact::anchorMin);
    t.field("anchorMax", &UiCompact::anchorMax);
    t.field("pivot", &UiCompact::pivot);
    t.field("position", &UiCompact::position);
    t.field("size", &UiCompact::size);
    t.field("scale", &UiCompact::scale);
}

} // namespace engine
