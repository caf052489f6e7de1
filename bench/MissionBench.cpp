// The game as a player meets it, headless, from the shipped scenes, with the services the
// executable installs (Bullet physics, Recast navigation, simulated adverts):
// - a steady simulated frame of each mission, with the enemy and a scripted player firing,
//   as p50/p99/max against the 16.7 ms frame budget; baseline: a frame with no scene;
// - a scripted 120 s battle, as simulated seconds per real second; baseline: 120 s of nothing;
// - each scene's load, to the end of its first frame, with the navigation mesh cache warm and
//   cold; baseline: reading and parsing the scene file alone;
// - launch to the first frame of the main menu through boot and splash, the splash's designed
//   wait stepped in frames as long as the clock takes (0.1 s); baseline: the engine and its
//   services with no scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "common/TargetBunker.h"
#include "engine/core/World.h"
#include "engine/navigation/Navigation.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/SceneManager.h"

namespace {

using bench::kDt;

const char* const kMissions[] = {"rocketsScene1", "rocketsScene2", "rocketsScene3", "rocketsScene4"};

// 5 s to get past the start (the mesh made, the first shots fired), then 20 s timed.
constexpr int kSettleFrames = 300;
constexpr int kTimedFrames = 1200;

void BM_MissionFrame(benchmark::State& state) {
    const char* name = kMissions[state.range(0)];
    bench::GameRig rig;
    if (auto err = rig.e.scenes().loadNow(name); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    bench::ScriptedPlayer player(rig.e, bench::firingScript(kSettleFrames * kDt + kTimedFrames * kDt + 1));
    for (int i = 0; i < kSettleFrames; ++i) player.frame();
    game::TargetBunker* gun = rig.e.world().findWithTag("Player")->getComponent<game::TargetBunker>();
    const float healthBefore = gun ? gun->BunkerHealth : 0;
    bench::FrameTimes times;
    int rocketFrames = 0;
    for (auto _ : state) {
        times.time([&] { player.frame(); });
        state.SetIterationTime(times.last() / 1000);
        rocketFrames += rig.e.world().findWithTag("Rocket") != nullptr;
    }
    times.report(state);
    // Evidence that both sides fought: frames with a player's rocket in the air, and the
    // health the gun lost to the turrets.
    state.counters["rocket_frames"] = rocketFrames;
    state.counters["gun_damage"] = gun ? healthBefore - gun->BunkerHealth : 0;
    state.counters["budget_p99_pct"] = times.quantile(0.99) / (1000.0 / 60) * 100;
    state.counters["objects"] = double(rig.e.world().objectCount());
    state.counters["game_s"] = rig.e.clock().now();
    state.SetLabel(name);
}
BENCHMARK(BM_MissionFrame)
    ->DenseRange(0, 3)
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_NoSceneFrameBaseline(benchmark::State& state) {
    bench::GameRig rig;
    for (int i = 0; i < kSettleFrames; ++i) rig.e.frame(kDt);
    bench::FrameTimes times;
    for (auto _ : state) {
        times.time([&] { rig.e.frame(kDt); });
        state.SetIterationTime(times.last() / 1000);
    }
    times.report(state);
}
BENCHMARK(BM_NoSceneFrameBaseline)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The first mission as its scripted winner plays it: the player firing about every 8 s, the
// turrets shooting back, 7200 frames of 1/60 s. sim_x: simulated seconds per real second.
constexpr int kBattleFrames = 7200;

void battle(benchmark::State& state, bool withScene) {
    const std::string script = bench::readFile(bench::assetsDir() + "/scripts/mission1_win.txt");
    double wall = 0, gameTime = 0;
    std::unique_ptr<bench::GameRig> rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.reset();
        rig = std::make_unique<bench::GameRig>();
        if (withScene) rig->e.scenes().loadNow("rocketsScene1");
        rig->e.frame(kDt); // the mesh is made (from the warm cache) and everything starts
        bench::ScriptedPlayer player(rig->e, script);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBattleFrames; ++i) player.frame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gameTime = rig->e.clock().now();
    }
    state.counters["sim_x"] = kBattleFrames * kDt * double(state.iterations()) / wall;
    state.counters["game_s"] = gameTime;
}
void BM_Battle120s(benchmark::State& state) {
    battle(state, true);
}
void BM_Battle120sNoSceneBaseline(benchmark::State& state) {
    battle(state, false);
}
BENCHMARK(BM_Battle120s)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Battle120sNoSceneBaseline)->Iterations(3)->Unit(benchmark::kMillisecond);

std::string sceneAt(int buildIndex) {
    bench::GameRig rig;
    return rig.e.scenes().buildList().at(std::size_t(buildIndex));
}

// Argument: build index. Every iteration is a fresh program's first load of the scene (its
// templates not yet read), to the end of the first frame, where the mesh is made.
// load_ms and first_frame_ms split the time; nav_ms is the mesh's share of the first frame.
void sceneLoad(benchmark::State& state, bool coldNavCache) {
    const std::string name = sceneAt(int(state.range(0)));
    if (!coldNavCache) {
        bench::GameRig fill;
        fill.e.scenes().loadNow(name);
        fill.e.frame(kDt);
    }
    std::unique_ptr<bench::GameRig> rig;
    std::unique_ptr<bench::TempDir> cache;
    double loadMs = 0, firstFrameMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.reset();
        cache.reset();
        if (coldNavCache) cache = std::make_unique<bench::TempDir>("navcold");
        rig = std::make_unique<bench::GameRig>(coldNavCache ? cache->path() : bench::warmNavCache());
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (auto err = rig->e.scenes().loadNow(name); !err.empty()) {
            state.SkipWithError(err.c_str());
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        rig->e.frame(kDt);
        const auto t2 = std::chrono::steady_clock::now();
        loadMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        firstFrameMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = loadMs / n;
    state.counters["first_frame_ms"] = firstFrameMs / n;
    const engine::NavBuildReport& nav = rig->e.navigation().lastBuild();
    state.counters["nav_ms"] = nav.hasMesh ? nav.milliseconds : 0;
    state.counters["nav_cached"] = nav.fromCache;
    state.SetLabel(name);
}
void BM_SceneLoadWarmNavCache(benchmark::State& state) {
    sceneLoad(state, false);
}
void BM_SceneLoadColdNavCache(benchmark::State& state) {
    sceneLoad(state, true);
}

void BM_SceneParseBaseline(benchmark::State& state) {
    bench::GameRig rig;
    const std::string name = rig.e.scenes().buildList().at(std::size_t(state.range(0)));
    const engine::Assets& assets = rig.e.scenes().assets();
    for (auto _ : state) {
        std::string text;
        assets.readText("scenes/" + name + ".json", text);
        engine::SceneDesc d;
        benchmark::DoNotOptimize(engine::parseScene(text, name, d).ok());
    }
    state.SetLabel(name);
}

// One entry per scene of the build list, in its order. Runs at registration, before any
// engine exists: the list file is read directly.
void eachScene(benchmark::internal::Benchmark* b) {
    std::vector<std::string> names;
    engine::parseBuildList(bench::readFile(bench::assetsDir() + "/build.json"), "build.json", names);
    for (std::size_t i = 0; i < names.size(); ++i) b->Arg(int(i));
}
BENCHMARK(BM_SceneParseBaseline)->Apply(eachScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoadWarmNavCache)->Apply(eachScene)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoadColdNavCache)->Apply(eachScene)->Iterations(3)->Unit(benchmark::kMillisecond);

// Engine and services made, boot loaded, frames stepped until the main menu has run its
// first frame. frames and game_s show the designed wait was taken in full.
void BM_LaunchToMainMenu(benchmark::State& state) {
    const double dt = 0.1;
    int frames = 0;
    double gameTime = 0;
    std::unique_ptr<bench::GameRig> rig;
    for (auto _ : state) {
        state.PauseTiming(); // not the last one's teardown
        rig.reset();
        state.ResumeTiming();
        rig = std::make_unique<bench::GameRig>();
        rig->e.scenes().loadNow(0);
        frames = 0;
        while (rig->e.scenes().currentName() != "MainMenu" && frames < 1000) {
            rig->e.frame(dt);
            ++frames;
        }
        rig->e.frame(dt); // the menu's own first frame
        ++frames;
        gameTime = rig->e.clock().now();
        if (rig->e.scenes().currentName() != "MainMenu") state.SkipWithError("the main menu never came");
    }
    state.counters["frames"] = frames;
    state.counters["game_s"] = gameTime;
}
BENCHMARK(BM_LaunchToMainMenu)->Unit(benchmark::kMillisecond);

void BM_LaunchNoSceneBaseline(benchmark::State& state) {
    std::unique_ptr<bench::GameRig> rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
        rig = std::make_unique<bench::GameRig>();
        rig->e.frame(0.1);
    }
}
BENCHMARK(BM_LaunchNoSceneBaseline)->Unit(benchmark::kMillisecond);

} // namespace
