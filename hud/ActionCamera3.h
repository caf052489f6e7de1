#pragma once
// A third action camera: keeps a fixed world-space offset from the rocket part tagged
// "RocketInner" and looks back at it, in slow motion, until it is gone.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class ActionCamera3 : public engine::Component {
public:
    engine::ObjectRef Trgt;
    bool chk = false;

    void onEnable() override;
    void onFrame() override;
    void Deactive();
};

} // namespace game
