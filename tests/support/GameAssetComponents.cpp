#include "tests/support/GameAssetComponents.h"

#include <string>

#include "engine/core/ComponentType.h"
#include "tests/support/TestEngines.h"

namespace gametest {

void TestLoadedTube::detonateLoadedRocket() {
    // Only a loaded tube counts, so a second call with loaded still false adds nothing.
    if (loaded) ++loadedTubeDetonations();
    loaded = false;
}

int& loadedTubeDetonations() {
    static int count = 0;
    return count;
}

ENGINE_COMPONENT(TestLoadedTube) {
    ENGINE_FIELD(loaded);
}

void registerGameAssetComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, TestLoadedTube);
}

} // namespace gametest

std::unique_ptr<engine::Engine> overGameAssets(engine::EngineConfig config) {
    config.assetsDir = std::string(SALVO_SOURCE_DIR) + "/tests/game-assets";
    config.components.push_back(&gametest::registerGameAssetComponents);
    return withGame(std::move(config));
}
