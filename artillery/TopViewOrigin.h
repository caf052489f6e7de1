#pragma once
// The top-view camera's frame: the station puts the camera at the flat-ground range along this
// frame's forward axis, a range that a rocket reaches back at its launch height. The frame sits
// over the launch point, moved on by the distance the rocket still flies while it comes down
// from there to the ground the gun stands on (the frame's own height), so on level ground the
// view hovers over where the rocket lands.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class TopViewOrigin : public engine::Component {
public:
    engine::ObjectRef Station; // carries the fire control station; the "Controller" object when unset

    void onLateFrame() override;

    // Horizontal distance a body flying at `speed` and `elevation` (radians) covers while it
    // falls `drop` below its launch height, after coming back to that height; `gravity` > 0.
    static float descentDistance(float speed, float elevation, float drop, float gravity);
};

} // namespace game
