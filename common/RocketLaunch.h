#pragma once
// One rocket leaving a launch point: a copy of the rocket template at the point's position
// and rotation, pushed once along its own forward axis with `force` (the continuous-force
// mode: for one physics step), and removed 16 seconds later if it has not gone before.
#include <functional>

#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class SceneObject;
class Transform;
class World;
} // namespace engine

namespace game {

constexpr float kRocketLifetime = 16;

// `aim` may turn the rocket before it is pushed. Returns the rocket, or null without a template.
engine::SceneObject* launchRocket(engine::World& world, const engine::TemplateRef& rocket,
                                  const engine::Transform& at, float force,
                                  const std::function<void(engine::SceneObject&)>& aim = {});

// What one rocket's strike did, as the HUD shows it.
struct Strike {
    engine::Vec3 point;
    engine::ObjectRef hit;  // the object that was sent "Damage"; empty when the collider was gone
    float damage = 0;       // health the hit object's target component lost (0 without one)
    int cash = 0;           // cash the strike paid
    bool destroyed = false; // the strike took the target's last health
};

// Told of the player's shots, of the launches the player aims by hand and of where rockets
// strike: a component of the scene that also derives from this hears every such event (the
// aiming help does).
class ShotWatcher {
public:
    virtual ~ShotWatcher() = default;
    // The player fired, by whatever control: a hand-aimed volley (after volleyLaunched) or the
    // turrets' launch at the marked target. A volley is one shot.
    virtual void shotFired() {}
    // A hand-aimed volley begins: its first rocket, the force and the launch point.
    virtual void volleyLaunched(engine::SceneObject& rocket, float force, const engine::Transform& at) = 0;
    // A further rocket of the same volley.
    virtual void rocketLaunched(engine::SceneObject& rocket) = 0;
    // A rocket of the player's (hand-aimed or not) struck something.
    virtual void rocketStruck(const engine::SceneObject& rocket, const Strike& strike) = 0;
};

// Also a shot.
void announceVolley(engine::World& world, engine::SceneObject& rocket, float force,
                    const engine::Transform& at);
// A shot that is no hand-aimed volley.
void announceShot(engine::World& world);
void announceRocket(engine::World& world, engine::SceneObject& rocket);
void announceStrike(engine::World& world, const engine::SceneObject& rocket, const Strike& strike);

} // namespace game
