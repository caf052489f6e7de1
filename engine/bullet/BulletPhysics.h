#pragma once
// Rigid-body physics on Bullet (single precision). Install it before the scene loads:
// components register with the physics world that is current when they are enabled.
#include <memory>

#include "engine/physics/Physics.h"

namespace engine {

std::unique_ptr<PhysicsWorld> makeBulletPhysics();

} // namespace engine
