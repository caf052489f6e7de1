#include "app/GameEngine.h"

#include "app/GameComponents.h"
#include "common/PrefKeys.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Preferences.h"
#include "engine/recast/RecastNavigation.h"

namespace app {

namespace {

// Every component class of the game first, then config.components (a test's own).
engine::EngineConfig gameEngineConfig(engine::EngineConfig config) {
    config.components.insert(config.components.begin(), &registerGameComponents);
    return config;
}

} // namespace

void setGameStore(engine::Engine& e, std::unique_ptr<engine::PreferencesBackend> store) {
    // The engine closes the store when it goes.
    e.prefs().setBackend(std::move(store));
    for (const game::prefs::Key* key : game::prefs::kAll) e.prefs().reserveKey(key->name);
}

std::unique_ptr<engine::Engine> makeGameEngine(GameEngineOptions o) {
    auto e = std::make_unique<engine::Engine>(gameEngineConfig(std::move(o.config)));
    if (o.platform) e->setPlatform(std::move(o.platform));
    setGameStore(*e, std::move(o.prefs));
    packs::AdServices& ads = packs::AdServices::of(*e);
    if (o.ads) ads.choose(*o.ads);
    if (o.simulatedAds) ads.installSimulated();
    if (o.physics) e->setPhysics(engine::makeBulletPhysics());
    if (o.navigation) {
        std::string cache = o.navigationCache.value_or(e->platform().folders().cache);
        if (!o.navigationCache && !cache.empty()) cache += "/navmesh";
        e->setNavigation(engine::makeRecastNavigation({.cacheDir = cache}));
    }
    return e;
}

} // namespace app
