#pragma once
// Ready-made camera follow: keeps its object behind and above a target at a set distance and
// height, easing towards it in game time. Does nothing without a target.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace packs {

class SmoothFollow : public engine::Component {
public:
    engine::TransformRef target;
    float distance = 10;
    float height = 5;
    float heightDamping = 2;
    float rotationDamping = 3;

    void onLateFrame() override;
};

} // namespace packs
