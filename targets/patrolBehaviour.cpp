#include "targets/patrolBehaviour.h"

#include <cstddef>

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

namespace game {

void patrolBehaviour::onCreate() {
    callLater("SelectFirstDest", 0);
}

void patrolBehaviour::SelectFirstDest() {
    if (AllDestinations.empty()) return;
    // The upper bound is left out, so three waypoints give index 0, 1 or 2. The same one can be
    // drawn twice running.
    currentDest = AllDestinations[std::size_t(random().range(0, int(AllDestinations.size())))];
    getInDestSelection = true;
}

const engine::NavAgent* patrolBehaviour::agent() const {
    if (const engine::NavAgent* a = navAgent.get()) return a;
    return object().getComponent<engine::NavAgent>();
}

void patrolBehaviour::onFrame() {
    engine::Transform* dest = currentDest.get();
    if (!dest) return;
    // In three dimensions: a waypoint out of the agent's reach above it is never arrived at.
    const float d = engine::distance(transform().position(), dest->position());
    const float radius = float(stopingDistance);
    if (d < radius && getInDestSelection) {
        // Cleared at once, or every frame spent waiting inside the radius would file another
        // choice.
        getInDestSelection = false;
        callLater("SelectFirstDest", float(random().range(2, 4)));
        if (engine::NavAgent* agent = navAgent.get()) agent->stop();
        return;
    }
    if (d > radius) {
        if (engine::NavAgent* agent = navAgent.get()) {
            agent->setDestination(dest->position());
            agent->resume();
        }
    }
}

ENGINE_COMPONENT(patrolBehaviour) {
    t.about("walks its object from waypoint to waypoint at random, waiting a while at each");
    ENGINE_FIELD(AllDestinations).about("the waypoints; they may move");
    ENGINE_FIELD(navAgent).about("the navigation agent that walks the object");
    ENGINE_FIELD(currentDest).about("the waypoint chosen last");
    ENGINE_FIELD(getInDestSelection)
        .about("on its way to a waypoint (from the choice until the arrival is handled)");
    ENGINE_FIELD(stopingDistance).atLeast(0).about("arrival radius in world units");
    t.op("SelectFirstDest", &patrolBehaviour::SelectFirstDest);
}

} // namespace game
