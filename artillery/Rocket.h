#pragma once
// The player's rocket: on its first contact with anything that is not another rocket it
// damages what it hit, credits cash for the named targets, leaves its explosion and goes.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {
class Collider;
}

namespace game {

class Rocket : public engine::Component {
public:
    engine::TemplateRef Explosion;
    float RocketDamage = 0;

    void onContact(const engine::Contact& contact) override;
    // Sends "Damage" to the hit collider's own object and pays for the five named targets.
    void Detonate(const engine::Ref<engine::Collider>& hit);
};

} // namespace game
