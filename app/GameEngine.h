#pragma once
// The one place that makes the game's engine: every component class of the game, the key
// table reserved in its store, the advert services, Bullet physics and Recast navigation.
// The executable, the gunner, the test rigs, the benchmarks and the fuzzers all start here,
// so what they play is what ships; what a window adds (renderer, audio) the host installs.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Preferences.h"
#include "packs/ads/AdServices.h"

namespace app {

struct GameEngineOptions {
    // Seed, assets, screen; `config.components` adds classes after the game's (a test's own).
    engine::EngineConfig config;
    // Null: the headless platform with no folders.
    std::unique_ptr<engine::Platform> platform;
    // Null: a memory store.
    std::unique_ptr<engine::PreferencesBackend> prefs;
    // The command line's --ads, outranking scene data.
    std::optional<packs::AdsChoice> ads;
    // The simulated advert services (a test that installs fakes leaves them out).
    bool simulatedAds = true;
    // Bullet; off leaves the engine's null physics.
    bool physics = true;
    // Recast; off leaves the engine's null navigation.
    bool navigation = true;
    // Where navigation meshes are kept between loads: nullopt for `navmesh/` in the platform's
    // cache folder, "" for nowhere.
    std::optional<std::string> navigationCache;
};

std::unique_ptr<engine::Engine> makeGameEngine(GameEngineOptions options = {});

// Makes `store` (null: a memory one) the engine's, with the game's keys reserved in it.
void setGameStore(engine::Engine& e, std::unique_ptr<engine::PreferencesBackend> store);

} // namespace app
