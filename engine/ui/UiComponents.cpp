/*
 * Hands the component classes of the retained UI to the given registry, one line per class, so a
 * further class needs its own line here.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/ComponentType.h"

namespace engine {

void registerUiComponents(ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, UiButton);
    ENGINE_REGISTER(registry, UiCanvas);
    ENGINE_REGISTER(registry, UiCompact);
    ENGINE_REGISTER(registry, UiImage);
    ENGINE_REGISTER(registry, UiRect);
    ENGINE_REGISTER(registry, UiSlider);
    ENGINE_REGISTER(registry, UiText);
    ENGINE_REGISTER(registry, UiTextureElement);
}

} // namespace engine
