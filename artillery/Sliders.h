#pragma once
// Two immediate-mode sliders; the horizontal one slides the object tagged "pointer"
// sideways — on every GUI pass, so its speed follows the number of passes.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Gui.h"

namespace game {

class Sliders : public engine::Component {
public:
    engine::GuiSkin sk;
    float horSliderValue = 0; // -4 to 4
    float verSliderValue = 0; // -4 to 4; drawn and kept, read by nothing
    engine::ObjectRef Pointer;

    void onStart() override { horSliderValue = verSliderValue = 0; }
    void onFrame() override;
    void onGui(engine::Gui& gui) override;
};

} // namespace game
