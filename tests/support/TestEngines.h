#pragma once
// Tests make their own engines, each with its own store, adverts and class-wide values:
// nothing of one test reaches the next.
#include <utility>

#include "app/GameComponents.h"
#include "engine/core/Engine.h"

// `config` for an engine that knows every component class of the game (and, after those,
// whatever `config.components` adds: a test's own classes).
inline engine::EngineConfig withGame(engine::EngineConfig config = {}) {
    config.components.insert(config.components.begin(), &app::registerGameComponents);
    return config;
}
