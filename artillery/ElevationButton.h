#pragma once
// A raise or lower button of the mission HUD: writes the elevation command "updown"
// (`direction` while held, 0 on release), which the turret reads every frame.
#include "engine/core/Component.h"
#include "engine/input/Input.h"

namespace game {

class ElevationButton : public engine::Component {
public:
    int direction = 1; // 1 raises, -1 lowers

    void OnPointerDown(const engine::PointerEvent& e);
    void OnPointerUp(const engine::PointerEvent& e);
};

} // namespace game
