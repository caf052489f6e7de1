#include "artillery/RocketProjectileRotation.h"

#include "engine/ComponentType.h"
#include "engine/Math.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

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

ENGINE_COMPONENT(RocketProjectileRotation) {}

} // namespace game
