#include "artillery/FireController.h"

#include "common/RocketLaunch.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "packs/weapons/GuidanceDemoGui.h"
#include "packs/weapons/MouseClickController.h"
#include "packs/weapons/RocketTurret.h"

namespace game {

void FireController::onStart() {
    MouseController = world().findComponent<packs::MouseClickController>();
}

void FireController::fire() {
    if (actionCamera && actionCamera->activeInHierarchy()) return;
    packs::MouseClickController* mouse = MouseController.get();
    if (!mouse) return;
    engine::Transform* marker = mouse->targetLocation();
    // The marker waits at the origin until the first tap on the ground.
    if (!marker || engine::approxEqual(marker->position(), engine::Vec3::zero())) return;
    if (mouse->availableTurrets.empty()) return;

    // Asking is enough to start the camera, whether or not the turret then launches.
    auto showLaunch = [this] {
        if (engine::SceneObject* cam = actionCamera.get()) cam->setActive(true);
    };
    // However many turrets launch, one press is one shot.
    bool launched = false;
    if (packs::RocketTurret* selected = SelectedTurret.get()) {
        launched = selected->fire();
        showLaunch();
    } else {
        for (const auto& ref : mouse->availableTurrets) {
            packs::RocketTurret* turret = ref.get();
            if (!turret || turret->needsReloading() || !turret->isAimingAtTarget()) continue;
            launched = turret->fire() || launched;
            showLaunch();
        }
    }
    if (launched) announceShot(world());
}

void FireController::ChangeGuidanceType() {
    if (auto* gui = object().getComponent<packs::GuidanceDemoGui>()) gui->ChangeGuidance();
}

ENGINE_COMPONENT(FireController) {
    ENGINE_FIELD(MouseController);
    ENGINE_FIELD(SelectedTurret);
    ENGINE_FIELD(actionCamera);
    t.op("fire", &FireController::fire);
    t.op("ChangeGuidanceType", &FireController::ChangeGuidanceType);
}

} // namespace game
