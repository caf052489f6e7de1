#pragma once
// The chase camera: slows time while it follows the flying rocket, and hands back one
// second of game time after the rocket is gone.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class ActionCamera : public engine::Component {
public:
    engine::ObjectRef Trgt;
    bool chk = false; // the switch-off has been scheduled for this run

    void onEnable() override;
    void onFrame() override;
    void Deactive();
};

} // namespace game
