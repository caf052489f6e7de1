// The game in a browser page: the browser's animation frames drive the frames (no blocking
// loop), the canvas is the window, the preferences store lives on the page's persistent
// storage. The page (web/index.html) mounts that storage before main runs and syncs it when
// asked and when it is hidden.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "engine/bullet/BulletPhysics.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/prefs/Preferences.h"
#include "engine/recast/RecastNavigation.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/Window.h"
#include "engine/sqlite/SqlitePreferences.h"
#include "engine/ui/PortraitPrompt.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "packs/ads/AdServices.h"

#ifndef SALVO_ASSETS_DIR
#define SALVO_ASSETS_DIR "/assets"
#endif

namespace {

constexpr const char* kPrefsPath = "/data/prefs.db"; // the page mounts its storage at /data

// The store, counting its writes: a frame that wrote asks the page for a sync.
class SyncedPreferences final : public engine::PreferencesBackend {
public:
    explicit SyncedPreferences(std::unique_ptr<engine::PreferencesBackend> inner) : inner_(std::move(inner)) {}
    bool has(std::string_view key) const override { return inner_->has(key); }
    bool get(std::string_view key, std::int32_t& out) const override { return inner_->get(key, out); }
    void set(std::string_view key, std::int32_t value) override {
        inner_->set(key, value);
        dirty_ = true;
    }
    void flush() override { inner_->flush(); }
    std::vector<std::pair<std::string, std::int32_t>> all() const override { return inner_->all(); }
    bool takeDirty() { return std::exchange(dirty_, false); }

private:
    std::unique_ptr<engine::PreferencesBackend> inner_;
    bool dirty_ = false;
};

struct WebGame {
    std::unique_ptr<engine::sdl::Window> window;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<packs::AdServices::Scope> ads;
    SyncedPreferences* prefs = nullptr;
    double dt = 1.0 / 60;
    bool backPressed = false;
    long frames = 0;
    std::string published;
};

WebGame* game = nullptr;

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// What the page shows its tests and itself: the scene, game time, whether the game runs, the
// store's values, and where each button, slider and text is laid out (drawable pixels from the
// top-left) with what the texts say: what a player sees, never a way into the game.
std::string pageState(WebGame& g) {
    engine::Engine& e = *g.engine;
    std::ostringstream s;
    const engine::Vec2 screen = e.screenSize();
    s << "{\"scene\":" << jsonString(e.scenes().currentName()) << ",\"time\":" << e.clock().now() << ",\"suspended\":" << (e.suspended() ? "true" : "false")
      << ",\"portraitPrompt\":" << (e.portraitPrompt().showing() ? "true" : "false") << ",\"screen\":[" << screen.x
      << "," << screen.y << "],\"prefs\":{";
    bool first = true;
    for (const auto& [key, value] : engine::Preferences::backend().all()) {
        s << (first ? "" : ",") << jsonString(key) << ":" << value;
        first = false;
    }
    s << "},\"elements\":{";
    std::vector<engine::UiElement> elements;
    engine::UiSystem::layout(e.world(), screen, elements);
    first = true;
    for (const engine::UiElement& el : elements) {
        const engine::SceneObject& o = *el.object;
        const engine::UiText* text = o.getComponent<engine::UiText>();
        const char* kind = o.getComponent<engine::UiButton>() ? "button"
                           : o.getComponent<engine::UiSlider>() ? "slider"
                           : text && text->enabled() ? "text" : nullptr;
        if (!kind) continue;
        const engine::Rect& r = el.screen; // y up
        s << (first ? "" : ",") << jsonString(e.world().pathOf(o)) << ":{\"kind\":\"" << kind << "\",\"rect\":[" << r.x
          << "," << (screen.y - r.y - r.height) << "," << r.width << "," << r.height << "]";
        if (text && text->enabled()) s << ",\"text\":" << jsonString(text->text);
        if (const engine::UiSlider* slider = o.getComponent<engine::UiSlider>())
            s << ",\"value\":" << slider->value() << ",\"range\":[" << slider->minValue << "," << slider->maxValue << "]";
        s << "}";
        first = false;
    }
    s << "}}";
    return s.str();
}

void frame(void*) {
    WebGame& g = *game;
    engine::Engine& e = *g.engine;
    engine::FrameInput in = g.window->poll(e);
    if (g.backPressed) {
        // The back gesture is the back key: down and up within the frame.
        in.keysDown.push_back(engine::Key::Escape);
        in.keysUp.push_back(engine::Key::Escape);
        g.backPressed = false;
    }
    e.frame(g.dt, std::move(in));
    g.dt = g.window->present(e.graphics().frameCap);
    ++g.frames;
    if (g.prefs->takeDirty()) EM_ASM(Module.salvoSync && Module.salvoSync(););
    g.published = pageState(g);
    EM_ASM({ Module.salvoState && Module.salvoState(UTF8ToString($0), $1); }, g.published.c_str(), g.frames);
    if (e.quitRequested()) {
        // A page cannot close itself: the game stays where it is, and the store is synced.
        EM_ASM(Module.salvoSync && Module.salvoSync(););
        emscripten_cancel_main_loop();
    }
}

} // namespace

extern "C" {
// The page's back gesture (its history's back) arrives here.
EMSCRIPTEN_KEEPALIVE void salvo_web_back() {
    if (game) game->backPressed = true;
}
}

int main() {
    game = new WebGame;
    std::string why;
    // The page paces the frames; the cap would only block the browser's thread.
    game->window = engine::sdl::Window::open({.vsync = false, .capFrameRate = false}, why);
    if (!game->window) {
        std::fprintf(stderr, "salvo: %s\n", why.c_str());
        return 1;
    }
    auto prefs = std::make_unique<SyncedPreferences>(engine::openSqlitePreferences(kPrefsPath));
    game->prefs = prefs.get();
    engine::Preferences::install(std::move(prefs));

    game->engine = std::make_unique<engine::Engine>(engine::EngineConfig{.assetsDir = SALVO_ASSETS_DIR, .headless = false});
    engine::Engine& e = *game->engine;
    game->ads = std::make_unique<packs::AdServices::Scope>(e);
    e.setPhysics(engine::makeBulletPhysics());
    e.setNavigation(engine::makeRecastNavigation());
    e.setScreenSize(game->window->drawableSize());
    auto renderer = engine::gl::GlRenderer::create(SALVO_ASSETS_DIR, why);
    if (!renderer) {
        std::fprintf(stderr, "salvo: the renderer cannot start: %s\n", why.c_str());
        return 1;
    }
    e.setRenderer(std::move(renderer));
    e.setAudio(engine::makeSdlAudio(SALVO_ASSETS_DIR));
    auto& scenes = e.scenes();
    std::string err = scenes.loadBuildList();
    if (err.empty()) err = scenes.loadNow(0);
    if (!err.empty()) {
        std::fprintf(stderr, "salvo: %s\n", err.c_str());
        return 1;
    }
    engine::log::info("window: " + game->window->description());
    // Frames at the browser's own pace; main returns at once and the page keeps the game.
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}
