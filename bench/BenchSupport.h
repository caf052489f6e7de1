#pragma once
// Shared set-up of the whole-game benchmarks: the shipped assets, an engine with the services
// the executable installs, scripted players, and per-frame timings summed up as quantiles.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameEngine.h"
#include "app/SceneLocator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/Scratch.h"

#ifndef SALVO_ASSETS_DIR
#define SALVO_ASSETS_DIR "assets"
#endif

namespace bench {

constexpr double kDt = 1.0 / 60;

// SALVO_ASSETS points elsewhere than the shipped assets.
inline std::string assetsDir() {
    if (const char* a = std::getenv("SALVO_ASSETS")) return a;
    return SALVO_ASSETS_DIR;
}

inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A folder that is removed with its owner.
class TempDir {
public:
    explicit TempDir(const std::string& what) : dir_("salvo-bench-" + what), path_(dir_.path().string()) {}
    const std::string& path() const { return path_; }

private:
    testproc::ScratchDir dir_;
    std::string path_;
};

// The navigation mesh cache of this run: filled by the first load of each scene, so later
// loads find their mesh as an unchanged scene does on a player's phone.
inline const std::string& warmNavCache() {
    static TempDir dir("navcache");
    return dir.path();
}

// The game's engine as the executable sets it up for a headless run, the build list read.
struct GameRig {
    explicit GameRig(std::string navCache = warmNavCache())
        : owned(app::makeGameEngine(
              {.config = {.seed = 1, .assetsDir = assetsDir()}, .navigationCache = std::move(navCache)})),
          e(*owned) {
        engine::log::setStderr(false);
        e.scenes().loadBuildList();
    }
    std::unique_ptr<engine::Engine> owned;
    engine::Engine& e;
};

using app::SceneLocator; // scripted clicks land where the element is laid out, as in the executable

// Feeds an input script to an engine frame by frame, the way the executable does headless.
class ScriptedPlayer {
public:
    ScriptedPlayer(engine::Engine& e, const std::string& scriptText)
        : e_(e), locator_(e), script_(engine::parseInputScript(scriptText, "bench script")) {}
    // One frame of `dt` with the script's input for it.
    void frame(double dt = kDt) {
        engine::FrameInput in = script_.next(realTime_, dt, locator_);
        for (const auto& p : in.uiPresses)
            if (engine::SceneObject* o = e_.world().findByPath(p.path); o && !locator_.laidOut(*o))
                e_.queueUiPress(o, p.down);
        e_.frame(dt, std::move(in));
        realTime_ += dt;
    }
    double realTime() const { return realTime_; }

private:
    engine::Engine& e_;
    SceneLocator locator_;
    engine::ScriptedInput script_;
    double realTime_ = 0;
};

// A player who fires the mission's fire button every `period` seconds, at whatever power and
// heading the mission starts with: rockets fly, land and explode throughout.
inline std::string firingScript(double seconds, double period = 3.0) {
    std::string s;
    for (double t = 0.5; t < seconds; t += period) s += std::to_string(t) + " click HUD/FireButton\n";
    return s;
}

// Wall time of each timed frame, in milliseconds.
class FrameTimes {
public:
    template <class F> void time(F&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        ms_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    double quantile(double q) const {
        if (ms_.empty()) return 0;
        std::vector<double> v = ms_;
        const std::size_t i = std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5));
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(i), v.end());
        return v[i];
    }
    double max() const { return ms_.empty() ? 0 : *std::max_element(ms_.begin(), ms_.end()); }
    double last() const { return ms_.empty() ? 0 : ms_.back(); }
    // p50, p99 and max as counters, in milliseconds.
    void report(benchmark::State& state) const {
        state.counters["p50_ms"] = quantile(0.5);
        state.counters["p99_ms"] = quantile(0.99);
        state.counters["max_ms"] = max();
    }

private:
    std::vector<double> ms_;
};

} // namespace bench
