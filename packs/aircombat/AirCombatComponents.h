#pragma once
// The air-combat kit's component classes: the weapon launcher, its projectiles and the radar overlay.
// Whoever makes an engine that loads them calls this once.
namespace engine {
class ComponentRegistry;
}

namespace aircombat {

void registerAirCombatComponents(engine::ComponentRegistry& registry);

} // namespace aircombat
