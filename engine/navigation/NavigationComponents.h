#pragma once
// The navigation folder's component classes: agents, obstacles and bounds.
// Every engine registers them itself.
namespace engine {

class ComponentRegistry;

void registerNavigationComponents(ComponentRegistry& registry);

} // namespace engine
