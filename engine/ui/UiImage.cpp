#include "engine/ui/UiImage.h"

#include "engine/core/ComponentType.h"

namespace engine {

ENGINE_COMPONENT(UiImage) {
    t.about("a UI image: a sprite tinted by a colour, stretched over its rectangle");
    ENGINE_FIELD(sprite).about("the picture; none: plain white");
    ENGINE_FIELD(color).about("tint multiplied into the picture");
    ENGINE_FIELD(alpha).range(0, 1).about("opacity, 0 clear to 1 solid");
    ENGINE_FIELD(raycastTarget).about("takes the taps that land on it, for itself or its button or slider");
}

} // namespace engine
