#pragma once
// Tilts a gun cradle by a fixed amount every frame (none with the default of zero).
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace game {

class cradlemove : public engine::Component {
public:
    engine::TransformRef gunCredal;
    engine::Vec2 camRotation; // only y is used: degrees of tilt per frame, negated

    void onFrame() override;
};

} // namespace game
