#pragma once
// A button of the retained UI: calls bound in data (and listeners added in code) run on a
// click, and on the pointer going down and up over it.
#include "engine/Component.h"
#include "engine/DataTypes.h"
#include "engine/Input.h"

namespace engine {

class UiButton : public Component {
public:
    bool interactable = true;
    SpriteRef sprite;
    UiEvent onClick;
    UiEvent onPointerDown;
    UiEvent onPointerUp;

    void pointerDown(const PointerEvent& e);
    // `inside`: released over the button, which makes it a click if it was pressed on it.
    void pointerUp(const PointerEvent& e, bool inside);
    bool pressed() const { return pressed_; }

private:
    bool pressed_ = false;
};

} // namespace engine
