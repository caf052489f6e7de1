#include "artillery/ElevationButton.h"

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"

namespace game {

void ElevationButton::OnPointerDown(const engine::PointerEvent&) {
    prefs().write(prefs::kUpDown, direction > 0 ? 1 : -1);
}
void ElevationButton::OnPointerUp(const engine::PointerEvent&) {
    prefs().write(prefs::kUpDown, 0);
}

ENGINE_COMPONENT(ElevationButton) {
    t.about("a raise or lower button: writes the elevation command \"updown\" while held");
    ENGINE_FIELD(direction).about("1 raises the gun, -1 lowers it");
    t.op("OnPointerDown", &ElevationButton::OnPointerDown);
    t.op("OnPointerUp", &ElevationButton::OnPointerUp);
}

} // namespace game
