/*
 * Turns pointer down and up into button events, with the pressed flag linking the two calls.
 */
#include "engine/UiButton.h"

#include "engine/ComponentType.h"

namespace engine {

void UiButton::pointerDown(const PointerEvent& e) {
    if (!interactable || !activeAndEnabled()) return;
    pressed_ = true;
    onPointerDown.invoke(e);
}

void UiButton::pointerUp(const PointerEvent& e, bool inside) {
    // A release counts only after an accepted press, so a pointer that went down elsewhere cannot
    // click.
    if (!pressed_) return;
    pressed_ = false;
    onPointerUp.invoke(e);
    // Checked again here because the button may have been disabled since the press, even by an
    // onPointerUp listener.
    if (inside && interactable && activeAndEnabled()) onClick.invoke();
}

ENGINE_COMPONENT(UiButton) {
    t.field("interactable", &UiButton::interactable);
    t.field("sprite", &UiButton::sprite);
    t.field("onClick", &UiButton::onClick);
    t.field("onPointerDown", &UiButton::onPointerDown);
    t.field("onPointerUp", &UiButton::onPointerUp);
}

} // namespace engine
