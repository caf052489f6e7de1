#pragma once
// Tests make their own engines, each with its own store, adverts and class-wide values:
// nothing of one test reaches the next.
#include <memory>
#include <utility>

#include "app/GameEngine.h"
#include "engine/core/Engine.h"

// The game's engine for tests of its components without the game's services, made by
// app::makeGameEngine as every other: the game's component classes (and, after those, whatever
// `config.components` adds: a test's own), a memory store with the key table reserved, and
// neither physics, navigation nor the simulated advert services. A test that wants one of those
// calls the factory and leaves out by name what it does not play.
inline std::unique_ptr<engine::Engine> withGame(engine::EngineConfig config = {}) {
    return app::makeGameEngine(
        {.config = std::move(config), .simulatedAds = false, .physics = false, .navigation = false});
}
