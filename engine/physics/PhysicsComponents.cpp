/*
 * Registers the rigid body and the five collider types with the given registry; a new physics
 * component needs its line here too.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/core/ComponentType.h"

namespace engine {

void registerPhysicsComponents(ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, BoxCollider);
    ENGINE_REGISTER(registry, CapsuleCollider);
    ENGINE_REGISTER(registry, MeshCollider);
    ENGINE_REGISTER(registry, RigidBody);
    ENGINE_REGISTER(registry, SphereCollider);
    ENGINE_REGISTER(registry, TerrainCollider);
}

} // namespace engine
