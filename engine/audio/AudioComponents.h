#pragma once
// The audio folder's component classes: sources and the listener.
// Every engine registers them itself.
namespace engine {

class ComponentRegistry;

void registerAudioComponents(ComponentRegistry& registry);

} // namespace engine
