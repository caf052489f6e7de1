/*
 * Registers the image's sprite, colour, alpha and raycast flag as named fields of its component
 * type.
 */
#include "engine/UiImage.h"

#include "engine/ComponentType.h"

namespace engine {

ENGINE_COMPONENT(UiImage) {
    t.field("sprite", &UiImage::sprite);
    t.field("color", &UiImage::color);
    t.field("alpha", &UiImage::alpha);
    t.field("raycastTarget", &UiImage::raycastTarget);
}

} // namespace engine
