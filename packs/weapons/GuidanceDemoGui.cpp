#include "packs/weapons/GuidanceDemoGui.h"

#include "engine/core/ComponentType.h"
#include "engine/core/World.h"
#include "packs/weapons/MouseClickController.h"
#include "packs/weapons/RocketTurret.h"

namespace packs {

void GuidanceDemoGui::onStart() {
    if (!MouseController) MouseController = world().findComponent<MouseClickController>();
}

void GuidanceDemoGui::ChangeGuidance() {
    // Looks again in case no controller was found at the start or it has gone since.
    if (!MouseController) MouseController = world().findComponent<MouseClickController>();
    MouseClickController* m = MouseController.get();
    if (!m) return;
    // Each turret flips on its own, so a mixed group stays mixed.
    for (const auto& t : m->availableTurrets)
        if (RocketTurret* turret = t.get()) turret->Homing = !turret->Homing;
}

ENGINE_COMPONENT(GuidanceDemoGui) {
    t.about("switches every turret of the click-to-target controller between ballistic and homing rockets");
    ENGINE_FIELD(MouseController)
        .about("the controller whose turrets it switches; none: the first in the scene");
    t.op("ChangeGuidance", &GuidanceDemoGui::ChangeGuidance);
}

} // namespace packs
