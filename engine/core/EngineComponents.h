#pragma once
// The component classes of the engine's own folders (physics, rendering, UI, audio,
// navigation), which every engine registers in its constructor before the host's.
namespace engine {

class ComponentRegistry;

void registerEngineComponents(ComponentRegistry& registry);

} // namespace engine
