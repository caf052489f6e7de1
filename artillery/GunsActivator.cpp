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
    ENGINE_FIELD(GunNumber);
    ENGINE_FIELD(Gun1);
    ENGINE_FIELD(Gun3);
    ENGINE_FIELD(Gun5);
    ENGINE_FIELD(Gun7);
    ENGINE_FIELD(Fire);
}

} // namespace game
