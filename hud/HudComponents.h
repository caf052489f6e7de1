#pragma once
// The component classes of the action cameras and the HUD.
// Whoever makes an engine that loads them calls this once.
namespace engine {
class ComponentRegistry;
}

namespace game {

void registerHudComponents(engine::ComponentRegistry& registry);

} // namespace game
