#pragma once
// The one class the small game scenes of tests/game-assets name beyond the game's own: a
// rocket tube that counts its detonations.
#include <memory>

#include "engine/core/Engine.h"
#include "packs/weapons/RocketTube.h"

namespace gametest {

class TestLoadedTube : public packs::RocketTube {
public:
    bool loaded = true;
    void detonateLoadedRocket() override;
};

// Detonations of every TestLoadedTube since the last reset (a test sets it to 0).
int& loadedTubeDetonations();

void registerGameAssetComponents(engine::ComponentRegistry& registry);

} // namespace gametest

// An engine over tests/game-assets that knows the game and the class above.
std::unique_ptr<engine::Engine> overGameAssets(engine::EngineConfig config = {});
