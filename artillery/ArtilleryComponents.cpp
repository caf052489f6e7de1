#include "artillery/ArtilleryComponents.h"

#include "engine/core/ComponentType.h"

namespace game {

void registerArtilleryComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, ControlSwitch);
    ENGINE_REGISTER(registry, DesktopControls);
    ENGINE_REGISTER(registry, ElevationButton);
    ENGINE_REGISTER(registry, Fire1);
    ENGINE_REGISTER(registry, FireController);
    ENGINE_REGISTER(registry, GunsActivator);
    ENGINE_REGISTER(registry, Rocket);
    ENGINE_REGISTER(registry, RocketProjectileRotation);
    ENGINE_REGISTER(registry, Sliders);
    ENGINE_REGISTER(registry, TopViewOrigin);
    ENGINE_REGISTER(registry, TouchController);
    ENGINE_REGISTER(registry, cradlemove);
    ENGINE_REGISTER(registry, touchbtn);
    ENGINE_REGISTER(registry, turretRotate);
}

} // namespace game
