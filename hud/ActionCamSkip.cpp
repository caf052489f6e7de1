#include "hud/ActionCamSkip.h"

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace game {

void ActionCamSkip::onEnable() {
    enabledFrame_ = clock().frame();
}

bool ActionCamSkip::tappedTheView() const {
    for (const engine::PointerEvent& p : input().frame().pointers)
        if (p.phase == engine::PointerPhase::Began &&
            !engine::UiSystem::pointerOverUi(world(), p.position, engine().screenSize()))
            return true;
    return false;
}

void ActionCamSkip::onFrame() {
    // Not the press that fired: the camera comes on in the frame of that press.
    if (clock().frame() == enabledFrame_ || !tappedTheView()) return;
    // Only slow motion is sped up: a pause (scale 0) or normal play stays as it is.
    if (clock().scale() > 0 && clock().scale() < 1) engine().clock().setScale(FastScale);
}

ENGINE_COMPONENT(ActionCamSkip) {
    t.about("a tap on the view while the action camera runs speeds the flight up");
    ENGINE_FIELD(FastScale).atLeast(0).about("time scale while the flight is sped up");
}

} // namespace game
