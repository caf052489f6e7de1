#include "artillery/Sliders.h"

#include "engine/core/ComponentType.h"
#include "engine/core/World.h"

namespace game {

void Sliders::onFrame() {
    if (!Pointer) Pointer = world().findWithTag("pointer");
}

void Sliders::onGui(engine::Gui& gui) {
    const float w = gui.screenWidth(), h = gui.screenHeight();
    gui.setSkin(sk);
    // The left end gives +4.
    horSliderValue = gui.horizontalSlider({0.01f * w, 0.95f * h, 0.4f * w, 0.1f * h}, horSliderValue, 4, -4);
    verSliderValue = gui.verticalSlider({0.95f * w, 0.25f * h, 0.1f * w, 0.4f * h}, verSliderValue, 4, -4);
    // The value persists between passes, so the object keeps moving until the slider is back at
    // exactly 0; at +4 one pass adds 8 to x.
    if (horSliderValue != 0)
        if (engine::SceneObject* p = Pointer.get())
            p->transform().setPosition(p->transform().position() + engine::Vec3{2 * horSliderValue, 0, 0});
}

ENGINE_COMPONENT(Sliders) {
    t.about("the GUI sliders of the aiming input: a horizontal one turning the turret and a vertical one for "
            "elevation");
    ENGINE_FIELD(sk).about("the skin the sliders are drawn with");
    ENGINE_FIELD(horSliderValue).about("the horizontal slider's value, -4 to 4");
    ENGINE_FIELD(verSliderValue).about("the vertical slider's value, -4 to 4");
    ENGINE_FIELD(Pointer).about("the object the horizontal slider moves; none: the one tagged \"pointer\"");
}

} // namespace game
