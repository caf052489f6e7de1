#pragma once
// A button of the retained UI: calls bound in data (and listeners added in code) run on a
// click, and on the pointer going down and up over it. Its sprite is its face (it replaces
// the sprite of a UiImage on the same object); pressed and disabled states tint that image.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

class UiButton final : public Component {
public:
    bool interactable = true;
    SpriteRef sprite;
    UiEvent onClick;
    UiEvent onPointerDown;
    UiEvent onPointerUp;
    Vec3 pressedTint{0.75f, 0.75f, 0.75f};
    Vec3 disabledTint{0.6f, 0.6f, 0.6f};
    float disabledAlpha = 0.5f;

    void pointerDown(const PointerEvent& e);
    // `inside`: released over the button, which makes it a click if it was pressed on it.
    void pointerUp(const PointerEvent& e, bool inside);
    bool pressed() const { return pressed_; }
    // The finger holding it down; meaningful while pressed.
    int pressedBy() const { return finger_; }

    // The look for its current state, multiplied into its image's colour and alpha.
    Vec3 tint() const;
    float tintAlpha() const;

    void onDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
    int finger_ = 0;
};

} // namespace engine
