// Feeds arbitrary bytes to the loader as a scene file and, when it is accepted, plays it as a
// player would: frames of a fixed time with taps on the screen, a press of each button (FIRE
// among them), the back key and a held turn. A scene the loader accepts may not crash the game.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"

#ifndef SALVO_SOURCE_DIR
#define SALVO_SOURCE_DIR "."
#endif

namespace {

constexpr double kDt = 1.0 / 60;
constexpr std::size_t kMostButtons = 24;

engine::FrameInput tapAt(engine::Vec2 p, engine::PointerPhase phase) {
    engine::FrameInput in;
    in.pointers.push_back({0, phase, p});
    return in;
}

void play(engine::Engine& e) {
    for (int i = 0; i < 3; ++i) e.frame(kDt);
    for (engine::Vec2 p : {engine::Vec2{640, 360}, engine::Vec2{40, 680}, engine::Vec2{1240, 40}}) {
        e.frame(kDt, tapAt(p, engine::PointerPhase::Began));
        e.frame(kDt, tapAt(p, engine::PointerPhase::Ended));
    }
    // Each button down and up, by the handles taken now: a press may load, destroy or make more.
    std::vector<engine::UiButton*> found;
    e.world().findComponents(found);
    std::vector<engine::ObjectRef> buttons;
    for (engine::UiButton* b : found)
        if (buttons.size() < kMostButtons) buttons.push_back(&b->object());
    for (const engine::ObjectRef& b : buttons) {
        if (!b.exists()) continue;
        e.queueUiPress(b, true);
        e.frame(kDt);
        if (b.exists()) e.queueUiPress(b, false);
        e.frame(kDt);
    }
    engine::FrameInput back;
    back.keysDown = {engine::Key::Escape};
    e.frame(kDt, back);
    engine::FrameInput turn;
    turn.keysDown = {engine::Key::Left, engine::Key::Space};
    turn.keysHeld = {engine::Key::Left, engine::Key::Space};
    for (int i = 0; i < 30; ++i) e.frame(kDt, turn);
    for (int i = 0; i < 20; ++i) e.frame(kDt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = (engine::log::setStderr(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SceneDesc desc;
    if (!engine::parseScene(text, "fuzz.json", desc).ok()) return 0;

    // The engine that ships, on the shipped assets (their templates and build list); navigation
    // meshes would be built for each input, and take most of its time.
    const auto owned = app::makeGameEngine(
        {.config = {.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"}, .navigation = false});
    engine::Engine& e = *owned;
    e.scenes().loadBuildList();
    std::vector<engine::SceneObject*> roots;
    if (!engine::SceneBuilder::buildScene(e.world(), desc, e.scenes().templates(), roots).empty()) return 0;
    e.world().wake(roots);
    e.world().warmPools(roots);
    play(e);
    return 0;
}
