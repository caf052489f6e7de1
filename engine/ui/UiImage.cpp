/*
 * Lists the image's fields for scene data, with alpha ranged 0 to 1.
 */
#include "engine/ui/UiImage.h"

#include "engine/core/ComponentType.h"

namespace engine {

ENGINE_COMPONENT(UiImage) {
    ENGINE_FIELD(sprite);
    ENGINE_FIELD(color);
    ENGINE_FIELD(alpha).range(0, 1);
    ENGINE_FIELD(raycastTarget);
}

} // namespace engine
