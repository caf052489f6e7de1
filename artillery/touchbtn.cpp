#include "artillery/touchbtn.h"

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"

namespace game {

void touchbtn::OnPointerDown(const engine::PointerEvent&) {
    prefs().write(prefs::kLeftRight, 1);
}
void touchbtn::OnPointerUp(const engine::PointerEvent&) {
    prefs().write(prefs::kLeftRight, 0);
}
void touchbtn::pointleft() {
    prefs().write(prefs::kLeftRight, 1);
}
void touchbtn::pointright() {
    prefs().write(prefs::kLeftRight, -1);
}
void touchbtn::stop() {
    prefs().write(prefs::kLeftRight, 0);
}

ENGINE_COMPONENT(touchbtn) {
    t.about("the on-screen turn buttons: writes the turn command \"leftright\" while held");
    t.op("OnPointerDown", &touchbtn::OnPointerDown);
    t.op("OnPointerUp", &touchbtn::OnPointerUp);
    t.op("pointleft", &touchbtn::pointleft);
    t.op("pointright", &touchbtn::pointright);
    t.op("stop", &touchbtn::stop);
}

} // namespace game
