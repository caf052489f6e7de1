#include "engine/ui/UiButton.h"

#include "engine/core/ComponentType.h"

namespace engine {

void UiButton::pointerDown(const PointerEvent& e) {
    if (!interactable || !activeAndEnabled()) return;
    pressed_ = true;
    finger_ = e.fingerId;
    onPointerDown.invoke(e);
}

void UiButton::pointerUp(const PointerEvent& e, bool inside) {
    if (!pressed_) return;
    pressed_ = false;
    onPointerUp.invoke(e);
    // Tested after onPointerUp has run, so a handler there that clears interactable also stops the
    // click.
    if (inside && interactable && activeAndEnabled()) onClick.invoke();
}

Vec3 UiButton::tint() const {
    if (!interactable) return disabledTint;
    return pressed_ ? pressedTint : Vec3::one();
}

float UiButton::tintAlpha() const {
    return interactable ? 1.0f : disabledAlpha;
}

ENGINE_COMPONENT(UiButton) {
    t.about("a button: its bindings run on a click and as the pointer goes down and up on it");
    ENGINE_FIELD(interactable).about("takes taps; off: greyed out and ignores them");
    ENGINE_FIELD(sprite).about("the button's face, shown by the image on the same object");
    ENGINE_FIELD(onClick).about("what runs when it is tapped (pressed and released on it)");
    ENGINE_FIELD(onPointerDown).about("what runs as a finger goes down on it");
    ENGINE_FIELD(onPointerUp).about("what runs as the finger that pressed it lifts");
    ENGINE_FIELD(pressedTint).about("colour the face takes while held down");
    ENGINE_FIELD(disabledTint).about("colour the face takes while not interactable");
    ENGINE_FIELD(disabledAlpha).range(0, 1).about("opacity of the face while not interactable");
}

} // namespace engine
