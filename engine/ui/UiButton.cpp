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

float UiButton::tintAlpha() const {
    return interactable ? 1.0f : disabledAlpha;
}

ENGINE_COMPONENT(UiButton) {
    ENGINE_FIELD(interactable);
    ENGINE_FIELD(sprite);
    ENGINE_FIELD(onClick);
    ENGINE_FIELD(onPointerDown);
    ENGINE_FIELD(onPointerUp);
    ENGINE_FIELD(pressedTint);
    ENGINE_FIELD(disabledTint);
    ENGINE_FIELD(disabledAlpha).range(0, 1);
}

} // namespace engine
