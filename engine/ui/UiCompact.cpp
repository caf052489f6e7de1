#include "engine/ui/UiCompact.h"

#include "engine/core/ComponentType.h"
#include "engine/ui/UiRect.h"

namespace engine {

bool UiCompact::appliesTo(Vec2 canvas) const {
    return (belowWidth > 0 && canvas.x < belowWidth) || (belowHeight > 0 && canvas.y < belowHeight);
}

Rect UiCompact::layoutIn(const Rect& parent) const {
    return placeIn(parent, anchorMin, anchorMax, pivot, position, size);
}

ENGINE_COMPONENT(UiCompact) {
    ENGINE_FIELD(belowWidth);
    ENGINE_FIELD(belowHeight);
    ENGINE_FIELD(anchorMin);
    ENGINE_FIELD(anchorMax);
    ENGINE_FIELD(pivot);
    ENGINE_FIELD(position);
    ENGINE_FIELD(size);
    ENGINE_FIELD(scale);
}

} // namespace engine
