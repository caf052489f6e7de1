#include "app/GameComponents.h"

#include "ads/AdsComponents.h"
#include "artillery/ArtilleryComponents.h"
#include "common/CommonComponents.h"
#include "engine/core/ComponentType.h"
#include "flow/FlowComponents.h"
#include "hud/HudComponents.h"
#include "packs/PackComponents.h"
#include "packs/aircombat/AirCombatComponents.h"
#include "packs/weapons/WeaponsComponents.h"
#include "targets/TargetsComponents.h"

namespace app {

void registerGameComponents(engine::ComponentRegistry& registry) {
    packs::registerPackComponents(registry);
    packs::registerWeaponsComponents(registry);
    aircombat::registerAirCombatComponents(registry);
    game::registerCommonComponents(registry);
    game::registerArtilleryComponents(registry);
    game::registerTargetsComponents(registry);
    game::registerFlowComponents(registry);
    game::registerHudComponents(registry);
    game::registerAdsComponents(registry);
    // The check scene's two classes.
    ENGINE_REGISTER(registry, Spinner);
    ENGINE_REGISTER(registry, Blinker);
}

} // namespace app
