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
    t.about("the advanced scheme's fire control: fires the turret pack's turrets once a target is placed, "
            "and switches their guidance");
    ENGINE_FIELD(MouseController)
        .about("the click-to-target controller whose turrets it fires; none: the first in the scene");
    ENGINE_FIELD(SelectedTurret).about("fires only this turret; none: every turret of the controller");
    ENGINE_FIELD(actionCamera)
        .about("the action-camera object that follows each launch; no launch while it is active");
    t.op("fire", &FireController::fire);
    t.op("ChangeGuidanceType", &FireController::ChangeGuidanceType);
}

} // namespace game
