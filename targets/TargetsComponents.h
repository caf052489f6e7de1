#pragma once
// The component classes of targets and enemies: turrets, patrols and scenery (their health is
// common/TargetBunker).
// Whoever makes an engine that loads them calls this once.
namespace engine {
class ComponentRegistry;
}

namespace game {

void registerTargetsComponents(engine::ComponentRegistry& registry);

} // namespace game
