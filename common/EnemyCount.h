#pragma once
// The mission's enemies still standing, as the mission's controller (flow/) counts them and the
// HUD shows them: found on the controller with getComponent<EnemyCount>().
#include "engine/core/Component.h"

namespace game {

class EnemyCount : public engine::Component {
public:
    virtual int enemiesLeft() const = 0;
};

} // namespace game
