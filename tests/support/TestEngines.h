#pragma once
// Tests make their own engines, each with its own store, adverts and class-wide values:
// nothing of one test reaches the next.
#include <utility>

#include "app/GameEngine.h"
#include "engine/core/Engine.h"

// `config` for an engine that knows every component class of the game (and, after those,
// whatever `config.components` adds: a test's own classes), for tests of components without
// the game's services; app::makeGameEngine makes the whole game's engine.
inline engine::EngineConfig withGame(engine::EngineConfig config = {}) {
    return app::gameEngineConfig(std::move(config));
}
