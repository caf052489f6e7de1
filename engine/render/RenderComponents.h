#pragma once
// The rendering folder's component classes: cameras, lights, meshes and particles.
// Every engine registers them itself.
namespace engine {

class ComponentRegistry;

void registerRenderComponents(ComponentRegistry& registry);

} // namespace engine
