// Frames of a scene drawn by the GL renderer at 1280 x 720, against frames that only clear the
// screen, in the same run and the same context. Under Mesa's software rasteriser this works
// with no GPU: in a hidden window under a display, else through SDL's offscreen driver. With
// no GL context to be had the benchmarks skip with a message.
//
// Counters: fps (frames a second), draws (draw calls a frame). Each frame is waited for
// (glFinish), so the time is what the frame costs, not how fast commands are queued.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/gl/GlRenderer.h"
#include "engine/sdl/Window.h"

namespace {

// The shipped assets beside this file's folder (the build names sources by absolute path);
// SALVO_ASSETS points elsewhere.
std::string assetsDir() {
    if (const char* a = std::getenv("SALVO_ASSETS")) return a;
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/assets";
}

// One window and renderer for the whole run: contexts are slow to make.
struct Gpu {
    std::unique_ptr<engine::sdl::Window> window;
    std::string error;
    Gpu() {
        engine::log::setStderr(false);
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = engine::sdl::Window::open({.title = "salvo bench", .width = 1280, .height = 720, .vsync = false,
                                            .hidden = true, .capFrameRate = false},
                                           error);
        engine::log::setStderr(true);
    }
    static Gpu& get() {
        static Gpu g;
        return g;
    }
};

void drawScene(benchmark::State& state, const char* scene, bool clearOnly) {
    Gpu& gpu = Gpu::get();
    if (!gpu.window) {
        state.SkipWithError(("no GL context: " + gpu.error).c_str());
        return;
    }
    engine::log::setStderr(false);
    engine::Engine e(engine::EngineConfig{.seed = 1, .assetsDir = assetsDir(), .screenSize = {1280, 720}});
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
    // Warm up: meshes and textures are made on first use.
    for (int i = 0; i < 30; ++i) e.frame(1.0 / 60);
    gl->finish();
    for (auto _ : state) {
        e.frame(1.0 / 60);
        gl->finish();
    }
    engine::log::setStderr(true);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = gl->drawCalls();
}

void BM_ClearOnlyFrame(benchmark::State& state) { drawScene(state, "RenderCheck", true); }
void BM_RenderCheckFrame(benchmark::State& state) { drawScene(state, "RenderCheck", false); }
void BM_FiringRangeFrame(benchmark::State& state) { drawScene(state, "firingrange", false); }

BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderCheckFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiringRangeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
