#pragma once
// The player artillery's component classes: guns, fire control, rockets and aiming input.
// Whoever makes an engine that loads them calls this once.
namespace engine {
class ComponentRegistry;
}

namespace game {

void registerArtilleryComponents(engine::ComponentRegistry& registry);

} // namespace game
