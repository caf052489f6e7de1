#pragma once
// The weapons pack's component classes: rocket turrets, tubes and rockets, the click-to-target controller.
// Whoever makes an engine that loads them calls this once.
namespace engine {
class ComponentRegistry;
}

namespace packs {

void registerWeaponsComponents(engine::ComponentRegistry& registry);

} // namespace packs
