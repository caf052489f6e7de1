#pragma once
// Turns the turning part of a gun while "leftright" is non-zero (a short ramp, then a fixed
// step per frame), and pitches it in 15 growing steps while "updown" is 1 or -1.
#include "engine/core/Component.h"

namespace game {

class turretRotate : public engine::Component {
public:
    float speed = 0;  // at full ramp the turret turns 0.5 x speed degrees a frame
    float aaa = 0.4f; // yaw ramp factor, at most 0.5
    float bbb = 0.1f; // next pitch-up step, degrees
    float ccc = 0.1f; // next pitch-down step, degrees

    void onStart() override { aaa = 0.1f; }
    void onFrame() override;
};

} // namespace game
