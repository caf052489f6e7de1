/*
 * Enters the touch dispatcher and the two camera components in the registry the caller passes.
 */
#include "packs/PackComponents.h"

#include "engine/core/ComponentType.h"

namespace packs {

void registerPackComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, SmoothFollow);
    ENGINE_REGISTER(registry, SmoothLookAt);
    ENGINE_REGISTER(registry, TouchDispatcher);
}

} // namespace packs
