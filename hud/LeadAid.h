#pragma once
// Aiming help against patrols: when the Target View's point lies near a patrol under way, a
// marker on the ground shows where that patrol will be when a rocket fired now comes down (its
// pace times the flight, and no farther than the waypoint it is driving to, where it halts).
// On by default where the mission says so (the first two), else as the player set it in the
// settings ("leadAid": 1 on, 0 off); hidden while a launch is watched. It changes no rule.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace game {

class Fire;

class LeadAid : public engine::Component {
public:
    engine::TemplateRef Marker;
    engine::ObjectRef Hint;   // says what the marker is; shown with it
    bool OnByDefault = false; // shown when the player has not chosen
    float Reach = 30;         // a patrol this near the Target View's point is the one aimed at

    void onStart() override;
    void onLateFrame() override;

    // Seconds a body launched at `speed` and `elevation` (radians) flies before it comes down
    // `drop` below its launch height; `gravity` > 0. 0 when it never gets there.
    static float flightTime(float speed, float elevation, float drop, float gravity);
    // Where a patrol at `at`, moving at `velocity`, is after `seconds`, when it halts
    // `remaining` metres on (its waypoint).
    static engine::Vec3 ahead(engine::Vec3 at, engine::Vec3 velocity, float seconds, float remaining);

    // The marker copy (null before the first lead), and whether it shows.
    engine::SceneObject* marker() const { return marker_.get(); }
    bool on() const { return on_; }

private:
    bool on_ = false;
    engine::Ref<Fire> station_;
    engine::ObjectRef marker_;
    const engine::ComponentType* patrolType_ = nullptr; // targets/' patrols, read as Patrolling
    std::vector<engine::Component*> patrols_;           // reused: a frame allocates nothing
};

} // namespace game
