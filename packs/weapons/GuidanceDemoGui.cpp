/*
 * Switches rocket guidance through the turret list that MouseClickController collects, so it
 * reaches only the turrets in that list.
 */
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
    ENGINE_FIELD(MouseController);
    t.op("ChangeGuidance", &GuidanceDemoGui::ChangeGuidance);
}

} // namespace packs
