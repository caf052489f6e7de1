#pragma once
// Ready-made camera aim: turns its object to face a target, easing in game time.
// Does nothing without a target.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace packs {

class SmoothLookAt : public engine::Component {
public:
    engine::TransformRef target;
    float damping = 6;

    void onLateFrame() override;
};

} // namespace packs
