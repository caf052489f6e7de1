/*
 * Adds the rendering component types to the given registry, where the scene builder looks types up
 * by name.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentType.h"

namespace engine {

void registerRenderComponents(ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, Camera);
    ENGINE_REGISTER(registry, Light);
    ENGINE_REGISTER(registry, MeshRenderer);
    ENGINE_REGISTER(registry, ParticleEmitter);
}

} // namespace engine
