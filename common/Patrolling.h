#pragma once
// A target that drives between waypoints over the navigation mesh (targets/patrolBehaviour), as
// the HUD reads it (found through the patrols' registered type, read as this).
#include "engine/core/Component.h"

namespace engine {
class NavAgent;
}

namespace game {

class Patrolling : public engine::Component {
public:
    // The agent that drives it, or null.
    virtual const engine::NavAgent* agent() const = 0;
    // How near its waypoint it halts, in metres.
    virtual float arrivalRadius() const = 0;
};

} // namespace game
