/*
 * Adds the air-combat kit's component classes to an engine's registry; each class needs its own
 * line here.
 */
#include "packs/aircombat/AirCombatComponents.h"

#include "engine/core/ComponentType.h"

namespace aircombat {

void registerAirCombatComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, Projectile);
    ENGINE_REGISTER(registry, RadarOverlay);
    ENGINE_REGISTER(registry, WeaponLauncher);
}

} // namespace aircombat
