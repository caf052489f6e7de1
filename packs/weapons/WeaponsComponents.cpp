/*
 * Enters the pack's component classes in the registry it is given, one line per class.
 */
#include "packs/weapons/WeaponsComponents.h"

#include "engine/core/ComponentType.h"

namespace packs {

// The class names are unqualified, so the calls stay inside namespace packs.
void registerWeaponsComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, GuidanceDemoGui);
    ENGINE_REGISTER(registry, MouseClickController);
    ENGINE_REGISTER(registry, PackRocket);
    ENGINE_REGISTER(registry, PackRocketTube);
    ENGINE_REGISTER(registry, RocketTurret);
}

} // namespace packs
