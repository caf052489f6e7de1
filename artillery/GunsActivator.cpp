#include "artillery/GunsActivator.h"

#include "artillery/Fire1.h"
#include "common/Fire.h"
#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/World.h"
#include "engine/ui/UiButton.h"

namespace game {

void GunsActivator::onStart() {
    GunNumber = prefs().read(prefs::kGunNumber);
    const engine::ObjectRef* guns[] = {&Gun1, &Gun3, &Gun5, &Gun7};
    if (GunNumber < 1 || GunNumber > 4) return; // no gun, no listener, the launch point as the scene set it
    engine::ObjectRef gun = *guns[GunNumber - 1];
    if (!gun) return;
    gun->setActive(true);
    if (engine::UiButton* button = Fire.get())
        button->onClick.addListener([gun] {
            if (engine::SceneObject* g = gun.get())
                if (auto* launcher = g->getComponent<Fire1>()) launcher->fireRocket();
        });
    if (engine::SceneObject* controller = world().findWithTag("Controller"))
        if (auto* station = controller->getComponent<game::Fire>())
            // A gun without the tube keeps the station's own launch point: it must have one.
            if (engine::Transform* tube = gun->transform().find("RocketCradle/Launcher01"))
                station->FirePos = tube;
}

ENGINE_COMPONENT(GunsActivator) {
    t.about("shows the gun the player chose (the \"gunnumber\" preference) and points the station's launch "
            "point at it");
    ENGINE_FIELD(GunNumber).about("the chosen gun, 1 to 4, read at the start");
    ENGINE_FIELD(Gun1).about("the gun for gun number 1");
    ENGINE_FIELD(Gun3).about("the gun for gun number 2");
    ENGINE_FIELD(Gun5).about("the gun for gun number 3");
    ENGINE_FIELD(Gun7).about("the gun for gun number 4");
    ENGINE_FIELD(Fire).about("the HUD fire button, bound to the chosen gun's launcher; none: left alone");
}

} // namespace game
