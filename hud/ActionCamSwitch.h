#pragma once
// Picks one of the two action cameras at random each time the action-camera object comes on,
// and switches both off with it.
#include "engine/core/Component.h"

namespace game {

class ActionCamSwitch : public engine::Component {
public:
    void onEnable() override;
    void onDisable() override;
};

} // namespace game
