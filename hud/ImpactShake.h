#pragma once
// A near impact shakes the camera a little: a strike of the player's rocket within Radius of
// the camera's object, or a hit that takes armour from the player's gun. The shake itself is
// the scene's shaker on the camera; a shake already running is left to finish, so the shaker
// always returns to the pose it started from.
#include "common/RocketLaunch.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class shakerCS;
class TargetBunker;

class ImpactShake : public engine::Component, public ShotWatcher {
public:
    engine::Ref<shakerCS> Shaker;
    engine::Ref<TargetBunker> Gun; // the player's gun
    float Radius = 30;

    void onStart() override;
    void onFrame() override;

    void volleyLaunched(engine::SceneObject&, float, const engine::Transform&) override {}
    void rocketLaunched(engine::SceneObject&) override {}
    void rocketStruck(const engine::SceneObject& rocket, const Strike& strike) override;

    // Shakes unless a shake is running; true when it started one.
    bool shake();

private:
    float armour_ = 0;
};

} // namespace game
