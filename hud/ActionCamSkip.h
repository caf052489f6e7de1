#pragma once
// A tap while the slow-motion action camera runs speeds the flight up: the time scale goes
// from the camera's 0.5 to FastScale until the camera switches itself off (which sets 1
// again). The flight is the same, only watched faster: physics keeps its fixed step.
#include <cstdint>

#include "engine/core/Component.h"

namespace game {

class ActionCamSkip : public engine::Component {
public:
    float FastScale = 4;

    void onEnable() override;
    void onFrame() override;

private:
    std::uint64_t enabledFrame_ = 0;
};

} // namespace game
