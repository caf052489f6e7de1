#pragma once
// The game flow's component classes: boot, menus, store, mission select and mission state.
// Whoever makes an engine that loads them calls this once.
namespace engine {
class ComponentRegistry;
}

namespace game {

void registerFlowComponents(engine::ComponentRegistry& registry);

} // namespace game
