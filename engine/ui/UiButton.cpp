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
    if (inside && interactable && activeAndEnabled()) onClick.invoke();
}

Vec3 UiButton::tint() const {
    if (!interactable) return disabledTint;
    return pressed_ ? pressedTint : Vec3::one();
}

float UiButton::tintAlpha() const { return interactable ? 1.0f : disabledAlpha; }

ENGINE_COMPONENT(UiButton) {
    t.field("interactable", &UiButton::interactable);
    t.field("sprite", &UiButton::sprite);
    t.field("onClick", &UiButton::onClick);
    t.field("onPointerDown", &UiButton::onPointerDown);
    t.field("onPointerUp", &UiButton::onPointerUp);
    t.field("pressedTint", &UiButton::pressedTint);
    t.field("disabledTint", &UiButton::disabledTint);
    t.field("disabledAlpha", &UiButton::disabledAlpha);
}

} // namespace engine
