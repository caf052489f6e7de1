#pragma once
// The aiming help's dotted arc: where a rocket launched now would fly, from the launch point
// down to the ground the gun stands on, as a row of dots. Shown only when the player has
// switched it on in the settings ("aimArc"), and hidden while a launch is being watched. The
// top bar is see-through, so the dots of a high arc that the main view puts under it are hidden
// rather than shown through it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace game {

class Fire;

class AimArc : public engine::Component {
public:
    engine::TemplateRef Dot; // one dot; copied Dots times, under this object
    int Dots = 28;
    engine::ObjectRef Cover; // the HUD's top bar: a dot the main view shows under it is hidden

    void onStart() override;
    void onLateFrame() override;

    // `count` points of the flight of a body leaving `from` at `velocity` under a downward
    // `gravity` (> 0), evenly spaced in time, the last where it comes down to the height
    // `ground`. Fills nothing when it never gets there.
    static void arc(engine::Vec3 from, engine::Vec3 velocity, float gravity, float ground, int count,
                    std::vector<engine::Vec3>& out);

private:
    bool on_ = false;
    engine::Ref<Fire> station_;
    std::vector<engine::ObjectRef> dots_;
    std::vector<engine::Vec3> points_; // kept, so a frame allocates nothing
};

} // namespace game
