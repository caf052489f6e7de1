#pragma once
// The physics folder's component classes: bodies and colliders.
// Every engine registers them itself.
namespace engine {

class ComponentRegistry;

void registerPhysicsComponents(ComponentRegistry& registry);

} // namespace engine
