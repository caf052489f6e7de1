#pragma once
// Keyboard and mouse wheel for the desktop, through the same channels the touch controls
// use: arrows or A/D turn the gun ("leftright"), W/S raise and lower it ("updown"), +/- or
// the wheel step the power slider, space presses the fire button.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class UiButton;
class UiSlider;
} // namespace engine

namespace game {

class DesktopControls : public engine::Component {
public:
    engine::Ref<engine::UiButton> FireButton;
    engine::Ref<engine::UiSlider> PowerSlider;
    float powerStep = 0.1f;

    void onFrame() override;

private:
    int turning_ = 0, pitching_ = 0; // what this component last wrote
};

} // namespace game
