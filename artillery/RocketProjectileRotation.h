#pragma once
// Turns a rocket's model, a child of the rocket body, so its nose follows the flight path.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class RigidBody;
}

namespace game {

class RocketProjectileRotation : public engine::Component {
public:
    void onFrame() override;

private:
    engine::Ref<engine::RigidBody> body_;
};

} // namespace game
