#include "artillery/RocketProjectileRotation.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"

namespace game {

void RocketProjectileRotation::onFrame() {
    if (!body_) {
        engine::Transform* parent = transform().parent();
        if (!parent) return;
        body_ = parent->object().getComponent<engine::RigidBody>();
        if (!body_) return;
    }
    // A rocket at rest gets the look rotation of a zero direction: the identity.
    const engine::Vec3 dir = body_->velocity().normalized();
    transform().setRotation(engine::Quat::lookRotation(dir, engine::Vec3::up()));
}

ENGINE_COMPONENT(RocketProjectileRotation) {
    t.about("turns a rocket's model so its nose follows the flight path");
}

} // namespace game
