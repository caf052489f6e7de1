/*
 * Adds this folder's three component classes to a registry for an engine to use.
 */
#include "ads/AdsComponents.h"

#include "engine/core/ComponentType.h"

namespace game {

void registerAdsComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, AdsManager);
    ENGINE_REGISTER(registry, adInitialize);
    ENGINE_REGISTER(registry, watchvideoo);
}

} // namespace game
