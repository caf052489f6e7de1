// Feeds arbitrary bytes to the scene loader as a scene file: parse, build, resolve, wake,
// run a few frames, and unload. Nothing may crash, leak or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/GameEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/SceneManager.h"

#ifndef SALVO_SOURCE_DIR
#define SALVO_SOURCE_DIR "."
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = (engine::log::setStderr(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SceneDesc desc;
    if (!engine::parseScene(text, "fuzz.json", desc).ok()) return 0;

    // The shipped assets give the loader real templates and assets to refer to.
    const auto owned =
        app::makeGameEngine({.config = {.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"},
                             .simulatedAds = false,
                             .physics = false,
                             .navigation = false});
    engine::Engine& e = *owned;
    std::vector<engine::SceneObject*> roots;
    std::size_t before = e.world().objectCount();
    std::string err = engine::SceneBuilder::buildScene(e.world(), desc, e.scenes().templates(), roots);
    if (!err.empty()) {
        // A refused load leaves nothing behind.
        if (e.world().objectCount() != before) __builtin_trap();
        return 0;
    }
    for (engine::SceneObject* r : roots) e.world().wake(*r);
    for (int i = 0; i < 3; ++i) e.frame(1.0 / 60);
    return 0;
}
