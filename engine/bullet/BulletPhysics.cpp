/*
 * Builds the Bullet world and hands its ownership to the caller.
 */
#include "engine/bullet/BulletPhysics.h"

#include "engine/bullet/BulletWorld.h"

namespace engine {

std::unique_ptr<PhysicsWorld> makeBulletPhysics() {
    return std::make_unique<BulletWorld>();
}

} // namespace engine
