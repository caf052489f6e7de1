#pragma once
// The desktop controls wired to a power slider (0 to 3, at 1) and a fire button that counts
// its clicks: what the keyboard and pad tests drive.
#include "artillery/DesktopControls.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSlider.h"

namespace uitest {

struct DesktopRig {
    explicit DesktopRig(engine::Engine& e)
        : controls(e.world().createObject("controls").addComponent<game::DesktopControls>()),
          slider(e.world().createObject("power").addComponent<engine::UiSlider>()),
          fire(e.world().createObject("fire").addComponent<engine::UiButton>()) {
        slider.minValue = 0;
        slider.maxValue = 3;
        slider.setValue(1);
        fire.onClick.addListener([this] { ++fired; });
        controls.PowerSlider = &slider;
        controls.FireButton = &fire;
    }
    game::DesktopControls& controls;
    engine::UiSlider& slider;
    engine::UiButton& fire;
    int fired = 0;
};

} // namespace uitest
