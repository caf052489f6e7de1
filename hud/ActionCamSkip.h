#pragma once
// A tap on the view while the slow-motion action camera runs speeds the flight up: the time
// scale goes from the camera's 0.5 to FastScale until the camera switches itself off (which
// sets 1 again). The flight is the same, only watched faster: physics keeps its fixed step.
// A press on a control (the pause button) or a key (the back key) is not a tap on the view:
// those keep whatever the flow does with them in slow motion, which is nothing.
#include <cstdint>

#include "engine/core/Component.h"

namespace game {

class ActionCamSkip : public engine::Component {
public:
    float FastScale = 4;

    void onEnable() override;
    void onFrame() override;

private:
    bool tappedTheView() const;

    std::uint64_t enabledFrame_ = 0;
};

} // namespace game
