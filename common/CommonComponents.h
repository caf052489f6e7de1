#pragma once
// The component classes more than one game folder reads: the fire control station and the one
// health component. Whoever makes an engine that loads them calls this once.
namespace engine {
class ComponentRegistry;
}

namespace game {

void registerCommonComponents(engine::ComponentRegistry& registry);

} // namespace game
