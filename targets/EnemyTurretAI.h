#pragma once
// An enemy rocket turret's schedule: the weapons pack's turret on the same object is given
// the player's gun as its target, then asked to fire first after `startTime` seconds and
// from then on every N whole seconds, N drawn once from 6 to 15.
#include "engine/core/Component.h"

namespace game {

class EnemyTurretAI : public engine::Component {
public:
    float startTime = 0;

    void onStart() override;
    void Attack();
};

} // namespace game
