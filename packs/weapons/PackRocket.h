#pragma once
// A rocket of the weapons pack. Loaded, it rides in its tube and does nothing; launched, it
// flies ballistically under gravity, or homes on a target at a limited turn rate, sweeping a
// ray over each physics step's path. What it hits gets "Damage" with its (fractional)
// damage; set off in its tube it just explodes, hitting nothing.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
struct RaycastHit;
}

namespace packs {

class PackRocket : public engine::Component {
public:
    float Damage = 20;
    engine::TemplateRef Explosion;
    float ExplosionLifetime = 4;
    float HomingTurnRate = 120; // degrees per second
    float Lifetime = 16;        // seconds of game time in flight at most
    engine::ObjectRef Trail;    // switched on at launch (an inactive child with a particle trail)

    // Leaves the tube at `velocity`. With a target it homes on it (no gravity) while the
    // target exists; the owner's colliders never stop it.
    void launch(engine::Vec3 velocity, engine::TransformRef homingTarget, engine::ObjectRef owner);
    // Explodes where it is without hitting anything, so no "Damage" is sent.
    void Detonate();

    bool flying() const { return flying_; }
    bool homing() const { return target_.exists(); }
    engine::Vec3 velocity() const { return velocity_; }

    void onPhysicsTick() override;

private:
    void explode(const engine::RaycastHit* hit);

    engine::TransformRef target_;
    engine::ObjectRef owner_;
    engine::Vec3 velocity_;
    bool flying_ = false;
    bool spent_ = false;
};

} // namespace packs
