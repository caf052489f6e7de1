#pragma once
// A shot of the air-combat kit's weapon launcher. It flies in a straight line (or falling,
// with gravity) and sweeps a ray over each physics step's path, so no speed carries it
// through a thin wall. What it hits gets "Damage" with its whole-number damage; it leaves
// its impact effect there and is gone.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace aircombat {

class Projectile : public engine::Component {
public:
    int Damage = 10;
    float Speed = 120;  // world units per second along its forward axis
    float Lifetime = 3; // seconds of game time before it goes unspent
    bool UseGravity = false;
    engine::TemplateRef ImpactEffect;
    float EffectLifetime = 2;

    // Sets it off along its forward axis; the owner's colliders never stop it.
    void launch(engine::ObjectRef owner);
    engine::Vec3 velocity() const { return velocity_; }

    void onCreate() override;
    void onPhysicsTick() override;

private:
    engine::ObjectRef owner_;
    engine::Vec3 velocity_;
    bool launched_ = false;
    bool spent_ = false;
};

} // namespace aircombat
