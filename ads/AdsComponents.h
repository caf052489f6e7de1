#pragma once
// The advertising component classes: the ad manager, its start-up and the watch-video button.
// Whoever makes an engine that loads them calls this once.
namespace engine {
class ComponentRegistry;
}

namespace game {

void registerAdsComponents(engine::ComponentRegistry& registry);

} // namespace game
