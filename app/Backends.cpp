#include "app/Backends.h"
#include "app/Profile.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsSettings.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/Window.h"
#include "engine/sqlite/SqlitePreferences.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/WebPlatform.h"
#include "engine/web/WebStore.h"
#endif

namespace app {
namespace {

// The GL renderer, whose frames allocate in the driver: its shader compiler, its buffers.
// The renderer's own few containers count with them.
class DriverCounted final : public engine::Renderer {
public:
    explicit DriverCounted(std::unique_ptr<engine::gl::GlRenderer> r) : r_(std::move(r)) {}
    void render(engine::Engine& e) override {
        DriverScope driver;
        r_->render(e);
    }

private:
    std::unique_ptr<engine::gl::GlRenderer> r_;
};

} // namespace

std::string chooseWindow(Options& opt, std::unique_ptr<engine::sdl::Window>& window) {
#ifdef __EMSCRIPTEN__
    if (!opt.headless) {
        // The page's canvas is always there to be seen. The browser paces the frames: present()
        // must not hold a cap on its thread.
        std::string why;
        window = engine::sdl::Window::open({.vsync = false, .capFrameRate = false}, why);
        if (!window) return why;
        engine::log::info("window: " + window->description());
        return {};
    }
#endif
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || asked;
    if (!opt.headless && !display && opt.screenshot.empty()) {
        // Nobody could see the game: do not even start the video system.
        engine::log::info("no display: running headless");
        opt.headless = true;
    }
    if (!opt.headless) {
        std::string why;
        DriverScope driver;
        window = engine::sdl::Window::open({.width = opt.width, .height = opt.height}, why);
        // SDL falls back to drawing off screen when there is no display. That still takes
        // screenshots; otherwise nobody would see the game, nor be able to close it.
        if (window && window->offscreen() && opt.screenshot.empty() &&
            !(asked && std::string(asked) == "offscreen")) {
            window.reset();
            why = "no display";
        }
        if (window) {
            engine::log::info("window: " + window->description());
        } else {
            engine::log::info(why + ": running headless");
            opt.headless = true;
        }
    }
    if (!opt.screenshot.empty() && opt.headless)
        return "--screenshot needs a window; there is none on a headless run";
    return {};
}

std::unique_ptr<engine::Platform> choosePlatform(const engine::sdl::Window* window) {
#ifdef __EMSCRIPTEN__
    if (window) return engine::web::makeWebPlatform();
#endif
    auto folders = engine::sdl::desktopFolders();
    return window ? engine::sdl::makeSdlPlatform(std::move(folders))
                  : engine::makeNullPlatform(std::move(folders));
}

std::unique_ptr<engine::PreferencesBackend> openPreferences(const Options& opt,
                                                            const engine::ScriptStart& start,
                                                            const engine::PlatformFolders& folders) {
    // A script that sets preferences (a replay always does) is someone else's game: it plays on
    // its own values and never reaches the player's store.
    auto store = start.ownPrefs
                     ? engine::makeMemoryPreferences()
                     : engine::openSqlitePreferences(
                           opt.prefs.empty() ? engine::preferencesPathIn(folders.data) : opt.prefs);
    for (const auto& [key, value] : start.prefs) store->set(key, value);
#ifdef __EMSCRIPTEN__
    // The page's store is saved only once the page has copied it to the browser's storage.
    if (!start.replay && opt.prefs.empty() && folders.data == engine::web::kDataFolder)
        return engine::web::makeWebStore(std::move(store));
#endif
    return store;
}

std::string installBackends(engine::Engine& e, engine::sdl::Window* window, const std::string& assets,
                            engine::gl::GlRenderer*& gl,
                            std::shared_ptr<engine::gl::GlRenderer::Prepared> prepared) {
    gl = nullptr;
    if (!window) return {};
    e.setScreenSize(window->drawableSize());
    std::string why;
    std::unique_ptr<engine::gl::GlRenderer> r;
    {
        DriverScope driver;
        r = engine::gl::GlRenderer::create(assets, why, std::move(prepared));
    }
    if (!r) return "the renderer cannot start: " + why;
    gl = r.get();
    e.setRenderer(std::make_unique<DriverCounted>(std::move(r)));
    // A game in a window is heard too, unless another engine of the process holds the mixer.
    auto audio = engine::openSdlAudio(assets, why);
    if (!audio) engine::log::warning("audio: " + why + "; this run is silent");
    e.setAudio(std::move(audio));
    return {};
}

void warmUpRenderer(engine::gl::GlRenderer& gl, const engine::Engine& like) {
    DriverScope driver;
    engine::Engine e(engine::EngineConfig{.screenSize = like.screenSize()});
    e.graphics() = like.graphics();
    engine::World& w = e.world();
    w.createObject("Sun").addComponent<engine::Light>();
    engine::SceneObject& cam = w.createObject("Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 2, -6});
    cam.transform().lookAt({0, 0, 0});
    const engine::Vec2 screen = like.screenSize();
    cam.addComponent<engine::Camera>().rect = {0, 0, 2 / std::max(screen.x, 2.0f),
                                               2 / std::max(screen.y, 2.0f)};
    w.createObject("Block").addComponent<engine::MeshRenderer>().mesh = "box";
    e.frame(0); // the components start
    gl.render(e);
}

} // namespace app
