#pragma once
// Wanders between waypoints over the navigation mesh: picks one at random, lets the object's
// agent drive there, waits 2 or 3 seconds on arrival, then picks again.
#include <vector>

#include "common/Patrolling.h"
#include "engine/core/Handle.h"
#include "engine/navigation/NavAgent.h"

namespace game {

class patrolBehaviour : public Patrolling {
public:
    std::vector<engine::TransformRef> AllDestinations;
    engine::Ref<engine::NavAgent> navAgent;
    engine::TransformRef currentDest;
    bool getInDestSelection = false;
    int stopingDistance = 0; // arrival radius; must exceed the agent's own stopping distance

    // The first choice waits for the first run of delayed calls, not the creation.
    void onCreate() override;
    // Arrival stops the agent and schedules the next choice; while away the destination is
    // given again every frame tick, so a moving waypoint is followed.
    void onFrame() override;
    // A destroyed waypoint drawn here ends the patrol: nothing schedules another choice.
    void SelectFirstDest();

    const engine::NavAgent* agent() const override;
    float arrivalRadius() const override { return float(stopingDistance); }
};

} // namespace game
