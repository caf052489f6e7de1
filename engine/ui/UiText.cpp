/*
 * Turns the alignment word into a sign for horizontal placement and registers the label's fields,
 * with alpha declared to range from 0 to 1.
 */
#include "engine/ui/UiText.h"

#include "engine/core/ComponentType.h"

namespace engine {

int UiText::horizontalAlignment() const {
    if (alignment == "left") return -1;
    if (alignment == "right") return 1;
    return 0;
}

ENGINE_COMPONENT(UiText) {
    ENGINE_FIELD(text);
    ENGINE_FIELD(fontSize);
    ENGINE_FIELD(color);
    ENGINE_FIELD(alpha).range(0, 1);
    ENGINE_FIELD(alignment);
    ENGINE_FIELD(font);
    ENGINE_FIELD(raycastTarget);
}

} // namespace engine
