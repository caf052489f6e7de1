// Frames of a scene drawn by the GL renderer at 1280 x 720 (and the missions at a phone's 2532 x
// 1170, 460 pixels per inch), against frames that only clear the screen, in the same run. Under Mesa's
// software rasteriser this works with no GPU: in a hidden window under a display, else through SDL's
// offscreen driver. With no GL context to be had the benchmarks skip with a message.
//
// The missions run as played: Bullet physics, Recast navigation and a player firing every few
// seconds, so a frame is the game's whole frame; their clear-only frames leave just the drawing out.
//
// Counters: fps (frames a second), draws (draw calls of the last frame), max_draws (the most
// in any frame drawn, warm-up included). Each frame is waited for
// (glFinish), so the time is what the frame costs, not how fast commands are queued.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameEngine.h"
#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/Window.h"

namespace {

using bench::assetsDir;

// A phone in landscape: 2532 x 1170 at 460 pixels per inch.
constexpr engine::Vec2 kDesktop{1280, 720}, kPhone{2532, 1170};
constexpr float kPhoneDpi = 460;

// One window for the whole run, opened again only for another size: contexts are slow to make.
struct Gpu {
    std::unique_ptr<engine::sdl::Window> window;
    std::string error;
    engine::Vec2 size = kDesktop;
    Gpu() { open(); }
    // Another window's context was made current since (and is gone): start again.
    void reopen() {
        window.reset();
        open();
    }
    void resize(engine::Vec2 to) {
        if (to == size && window) return;
        size = to;
        reopen();
    }
    void open() {
        engine::log::setStderr(false);
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = engine::sdl::Window::open({.title = "salvo bench",
                                            .width = int(size.x),
                                            .height = int(size.y),
                                            .vsync = false,
                                            .hidden = true,
                                            .capFrameRate = false},
                                           error);
        engine::log::setStderr(true);
    }
    static Gpu& get() {
        static Gpu g;
        return g;
    }
};

// `asPlayed`: the engine the executable sets up, and the scripted player firing.
// `bigViewsOnly`: the cameras in a corner of the screen (the top view, the radar) switched
// off each frame, for their share of the frame. `phone`: at kPhone's size and density.
void drawScene(benchmark::State& state, const std::string& scene, bool clearOnly, bool asPlayed = false,
               bool bigViewsOnly = false, bool phone = false) {
    Gpu& gpu = Gpu::get();
    const engine::Vec2 size = phone ? kPhone : kDesktop;
    gpu.resize(size);
    if (!gpu.window) {
        state.SkipWithError(("no GL context: " + gpu.error).c_str());
        return;
    }
    engine::log::setStderr(false);
    std::optional<bench::GameRig> rig;
    std::unique_ptr<engine::Engine> bare;
    if (asPlayed)
        rig.emplace();
    else
        bare = app::makeGameEngine({.config = {.seed = 1, .assetsDir = assetsDir(), .screenSize = size},
                                    .simulatedAds = false,
                                    .physics = false,
                                    .navigation = false});
    engine::Engine& e = asPlayed ? rig->e : *bare;
    e.setScreenSize(gpu.window->drawableSize());
    if (gpu.window->drawableSize() != size) {
        engine::log::setStderr(true);
        state.SkipWithError("the window is not the size asked for");
        return;
    }
    e.setDpi(phone ? kPhoneDpi : 0);
    std::string err;
    auto r = engine::gl::GlRenderer::create(assetsDir(), err);
    if (!r) {
        engine::log::setStderr(true);
        state.SkipWithError(("renderer: " + err).c_str());
        return;
    }
    engine::gl::GlRenderer* gl = r.get();
    gl->setClearOnly(clearOnly);
    e.setRenderer(std::move(r));
    e.scenes().loadBuildList();
    if (auto le = e.scenes().loadNow(scene); !le.empty()) {
        engine::log::setStderr(true);
        state.SkipWithError(le.c_str());
        return;
    }
    bench::ScriptedPlayer player(e, asPlayed ? bench::firingScript(3600) : std::string());
    std::vector<engine::Camera*> cameras;
    auto frame = [&] {
        if (bigViewsOnly) {
            e.world().findComponents<engine::Camera>(cameras);
            for (engine::Camera* c : cameras) {
                const engine::Rect r = c->pixelRect();
                if (4 * r.width * r.height < e.screenSize().x * e.screenSize().y) c->setEnabled(false);
            }
        }
        player.frame();
    };
    int most = 0;
    long mostTriangles = 0;
    // Warm up: meshes and textures are made on first use.
    for (int i = 0; i < 30; ++i) {
        frame();
        most = std::max(most, gl->drawCalls());
        mostTriangles = std::max(mostTriangles, gl->triangles());
    }
    gl->finish();
    for (auto _ : state) {
        frame();
        gl->finish();
        most = std::max(most, gl->drawCalls());
        mostTriangles = std::max(mostTriangles, gl->triangles());
    }
    engine::log::setStderr(true);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = gl->drawCalls();
    state.counters["max_draws"] = most;
    state.counters["max_triangles"] = double(mostTriangles);
    state.counters["scene_pixels"] = double(gl->sceneSize().x * gl->sceneSize().y);
    state.SetLabel(scene);
}

void BM_ClearOnlyFrame(benchmark::State& state) {
    drawScene(state, "RenderCheck", true);
}
void BM_RenderCheckFrame(benchmark::State& state) {
    drawScene(state, "RenderCheck", false);
}
void BM_FiringRangeFrame(benchmark::State& state) {
    drawScene(state, "firingrange", false);
}

BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderCheckFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiringRangeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: mission 1 to 4.
void BM_MissionDrawnFrame(benchmark::State& state) {
    drawScene(state, "rocketsScene" + std::to_string(state.range(0)), false, true);
}
void BM_MissionDrawnFrameBigViewsOnly(benchmark::State& state) {
    drawScene(state, "rocketsScene" + std::to_string(state.range(0)), false, true, true);
}
void BM_MissionClearOnlyFrame(benchmark::State& state) {
    drawScene(state, "rocketsScene" + std::to_string(state.range(0)), true, true);
}
void BM_MissionDrawnFramePhone(benchmark::State& state) {
    drawScene(state, "rocketsScene" + std::to_string(state.range(0)), false, true, false, true);
}
void BM_MissionDrawnFramePhoneBigViewsOnly(benchmark::State& state) {
    drawScene(state, "rocketsScene" + std::to_string(state.range(0)), false, true, true, true);
}
// Launch in a window, as the executable starts: the window and its context, the renderer, the
// audio, the engine with its services, boot loaded and its first frame presented; then on to
// the first presented frame of the main menu, the splash's designed wait stepped at 0.1 s a
// frame with no frame cap. The steps' shares are counters, in milliseconds.
void BM_LaunchWindowed(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    double window = 0, renderer = 0, audio = 0, firstPresent = 0, mainMenu = 0;
    int frames = 0;
    for (auto _ : state) {
        engine::log::setStderr(false);
        const auto t0 = Clock::now();
        std::string err;
        auto w = engine::sdl::Window::open({.capFrameRate = false}, err);
        if (!w) {
            state.SkipWithError(("no window: " + err).c_str());
            return;
        }
        const auto t1 = Clock::now();
        {
            bench::GameRig rig;
            rig.e.setScreenSize(w->drawableSize());
            auto r = engine::gl::GlRenderer::create(assetsDir(), err);
            if (!r) {
                state.SkipWithError(("renderer: " + err).c_str());
                return;
            }
            rig.e.setRenderer(std::move(r));
            const auto t2 = Clock::now();
            rig.e.setAudio(
                engine::openSdlAudio(assetsDir(), err)); // silent if refused, as the executable runs
            const auto t3 = Clock::now();
            rig.e.scenes().loadNow(0);
            rig.e.frame(0.1, w->poll(rig.e));
            w->present(0);
            const auto t4 = Clock::now();
            frames = 1;
            while (rig.e.scenes().currentName() != "MainMenu" && frames < 1000) {
                rig.e.frame(0.1, w->poll(rig.e));
                w->present(0);
                ++frames;
            }
            rig.e.frame(0.1, w->poll(rig.e));
            w->present(0);
            ++frames;
            const auto t5 = Clock::now();
            window += ms(t0, t1);
            renderer += ms(t1, t2);
            audio += ms(t2, t3);
            firstPresent += ms(t0, t4);
            mainMenu += ms(t0, t5);
            state.PauseTiming(); // not the teardown
        }
        w.reset();
        state.ResumeTiming();
    }
    Gpu::get().reopen();
    engine::log::setStderr(true);
    const double n = double(state.iterations());
    state.counters["window_ms"] = window / n;
    state.counters["renderer_ms"] = renderer / n;
    state.counters["audio_ms"] = audio / n;
    state.counters["first_present_ms"] = firstPresent / n;
    state.counters["main_menu_ms"] = mainMenu / n;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_LaunchWindowed)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_MissionDrawnFrame)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MissionDrawnFrameBigViewsOnly)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MissionClearOnlyFrame)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
// Last: their window is another size.
BENCHMARK(BM_MissionDrawnFramePhone)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MissionDrawnFramePhoneBigViewsOnly)
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
