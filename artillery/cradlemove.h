#pragma once
// Tilts a gun cradle by a fixed amount every frame (none with the default of zero).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace game {

class cradlemove : public engine::Component {
public:
    engine::TransformRef gunCredal;
    engine::Vec2 camRotation; // only y is used: degrees of tilt per frame, negated

    void onFrame() override;
};

} // namespace game
