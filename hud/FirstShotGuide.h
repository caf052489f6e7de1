#pragma once
// The guided first shot of mission 1: hints that point at the turn buttons, then the power
// slider, then FIRE, one at a time, until the player's first hit on a target. After a miss
// it starts again from the turn. The first hit is kept in the preferences store, so the
// guide shows only until then, in this run and the next ones. It shows only with the simple
// controls, whose buttons it points at.
#include "common/RocketLaunch.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class UiSlider;
}

namespace game {

class FirstShotGuide : public engine::Component, public ShotWatcher {
public:
    enum Step { Turn, Power, FireNow, Flying, Done };

    engine::ObjectRef TurnHint, PowerHint, FireHint;
    engine::TransformRef Gun;             // the turning base of the player's gun
    engine::Ref<engine::UiSlider> Slider; // the power slider
    float TurnDegrees = 2;                // a turn this large counts as aimed

    void onStart() override;
    void onFrame() override;

    void volleyLaunched(engine::SceneObject& rocket, float force, const engine::Transform& at) override;
    void rocketLaunched(engine::SceneObject&) override {}
    void rocketStruck(const engine::SceneObject& rocket, const Strike& strike) override;

    Step step() const { return step_; }

private:
    void enter(Step s);

    Step step_ = Done;
    engine::Quat startTurn_;
    float startPower_ = 0;
};

} // namespace game
