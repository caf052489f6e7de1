#pragma once
// Handlers of the on-screen turn buttons. They do not call the turret: they write the turn
// command into the preferences store ("leftright"), which the turret reads every frame.
#include "engine/core/Component.h"
#include "engine/input/Input.h"

namespace game {

class touchbtn : public engine::Component {
public:
    void OnPointerDown(const engine::PointerEvent& e); // "leftright" := 1
    void OnPointerUp(const engine::PointerEvent& e);   // "leftright" := 0
    void pointleft();                                  // "leftright" := 1
    void pointright();                                 // "leftright" := -1
    void stop();                                       // "leftright" := 0
};

} // namespace game
