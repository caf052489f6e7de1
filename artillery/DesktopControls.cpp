#include "artillery/DesktopControls.h"

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/input/Input.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSlider.h"

namespace game {

void DesktopControls::onFrame() {
    using engine::Key;
    const engine::Input& in = input();
    // Like a turn button: written when a key goes down or up, not every frame, so a held
    // touch button is not overridden by idle keys.
    const int turn = (in.keyHeld(Key::Left) || in.keyHeld(Key::A) ? 1 : 0) -
                     (in.keyHeld(Key::Right) || in.keyHeld(Key::D) ? 1 : 0);
    if (turn != turning_) {
        prefs().write(prefs::kLeftRight, turn);
        turning_ = turn;
    }
    const int pitch = (in.keyHeld(Key::W) || in.keyHeld(Key::Up) ? 1 : 0) -
                      (in.keyHeld(Key::S) || in.keyHeld(Key::Down) ? 1 : 0);
    if (pitch != pitching_) {
        prefs().write(prefs::kUpDown, pitch);
        pitching_ = pitch;
    }
    if (engine::UiSlider* power = PowerSlider.get()) {
        float steps = in.frame().wheel + (in.keyDown(Key::Plus) ? 1 : 0) - (in.keyDown(Key::Minus) ? 1 : 0);
        if (steps != 0) power->setValue(power->value() + steps * powerStep);
    }
    if (engine::UiButton* fire = FireButton.get(); fire && in.keyDown(Key::Space) && fire->interactable)
        fire->onClick.invoke();
}

ENGINE_COMPONENT(DesktopControls) {
    t.about("keyboard and mouse wheel on a desktop: arrows or A/D turn, W/S raise and lower, +/- or the "
            "wheel set the power, space fires");
    ENGINE_FIELD(FireButton).about("the button space presses");
    ENGINE_FIELD(PowerSlider).about("the slider that +/- and the wheel step");
    ENGINE_FIELD(powerStep).about("how far one key press or wheel notch moves the power slider");
}

} // namespace game
