#include "engine/ui/UiImage.h"

#include "engine/core/ComponentType.h"

namespace engine {

ENGINE_COMPONENT(UiImage) {
    t.field("sprite", &UiImage::sprite);
    t.field("color", &UiImage::color);
    t.field("alpha", &UiImage::alpha);
    t.field("raycastTarget", &UiImage::raycastTarget);
}

} // namespace engine
