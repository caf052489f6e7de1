// Navigation costs on a mission-sized ground: 300 × 300 units of rolling terrain (151 × 151
// height samples) with a dozen obstacles, half of them solid bunkers, half marked volumes.
// - building the mesh from the scene, with no cache, on one thread and on the machine's cores;
// - the same scene again with its mesh in the cache (what an unchanged scene pays at load);
// - the real missions with patrols (their battlefield only, as they load), on one thread and two;
// - one frame of 32 agents driving across it, each sent somewhere new whenever it arrives,
//   against the same frame with no agents.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavObstacle.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/recast/RecastNavigation.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr int kSamples = 151;
constexpr float kSide = 300;

void furnish(engine::World& w) {
    engine::SceneObject& ground = w.createObject("Ground");
    ground.transform().setPosition({-kSide / 2, 0, -kSide / 2});
    std::vector<float> heights;
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
            heights.push_back(0.5f + 0.3f * std::sin(float(i) * 0.11f) * std::cos(float(j) * 0.07f) +
                              0.2f * std::sin(float(i + 2 * j) * 0.05f));
    auto& t = ground.addComponent<engine::TerrainCollider>();
    t.setSize({kSide, 12, kSide});
    t.setHeights(kSamples, kSamples, std::move(heights));
    for (int k = 0; k < 12; ++k) {
        const float a = float(k) * 0.52f, r = 40 + float(k % 4) * 25;
        engine::SceneObject& o = w.createObject("Obstacle");
        o.transform().setPosition({r * std::cos(a), 6, r * std::sin(a)});
        o.transform().setEulerAngles({0, float(k) * 23, 0});
        if (k % 2)
            o.addComponent<engine::BoxCollider>().setSize({8, 14, 5});
        else
            o.addComponent<engine::NavObstacle>().size = {10, 14, 4};
    }
}

std::string cacheDir() {
    return (std::filesystem::temp_directory_path() / ("salvo-navbench-" + std::to_string(::getpid())))
        .string();
}

// Argument: build threads (0: the machine's cores, at most 8). The time is wall time.
void BM_NavMeshBuild(benchmark::State& state) {
    engine::log::setStderr(false);
    engine::Engine e;
    furnish(e.world());
    double ms = 0;
    int polygons = 0;
    for (auto _ : state) {
        e.setNavigation(engine::makeRecastNavigation({.cache = false, .buildThreads = int(state.range(0))}));
        e.navigation().rebuild(e.world());
        ms += e.navigation().lastBuild().milliseconds;
        polygons = e.navigation().lastBuild().polygons;
    }
    state.counters["build_ms"] = ms / double(state.iterations());
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: the mission (2 or 4: those with patrols), build threads. No cache: a first load.
void BM_MissionNavMeshBuild(benchmark::State& state) {
    bench::GameRig rig;
    const std::string scene = "rocketsScene" + std::to_string(state.range(0));
    if (!rig.e.scenes().loadNow(scene).empty()) {
        state.SkipWithError("the mission does not load");
        return;
    }
    double ms = 0;
    int polygons = 0;
    for (auto _ : state) {
        rig.e.setNavigation(
            engine::makeRecastNavigation({.cache = false, .buildThreads = int(state.range(1))}));
        rig.e.navigation().rebuild(rig.e.world());
        ms += rig.e.navigation().lastBuild().milliseconds;
        polygons = rig.e.navigation().lastBuild().polygons;
    }
    state.counters["build_ms"] = ms / double(state.iterations());
    state.counters["polygons"] = polygons;
    state.SetLabel(scene);
}
BENCHMARK(BM_MissionNavMeshBuild)
    ->ArgsProduct({{2, 4}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NavMeshLoadCached(benchmark::State& state) {
    engine::log::setStderr(false);
    engine::Engine e;
    furnish(e.world());
    const std::string dir = cacheDir();
    e.setNavigation(engine::makeRecastNavigation({.cacheDir = dir}));
    e.navigation().rebuild(e.world()); // fills the cache
    bool cached = true;
    for (auto _ : state) {
        e.setNavigation(engine::makeRecastNavigation({.cacheDir = dir}));
        e.navigation().rebuild(e.world());
        cached &= e.navigation().lastBuild().fromCache;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!cached) state.SkipWithError("the mesh was not read from the cache");
}
BENCHMARK(BM_NavMeshLoadCached)->Unit(benchmark::kMillisecond);

// Agents start on a ring and are sent across it; an arrival picks the next point on the ring.
void BM_CrowdFrame(benchmark::State& state) {
    engine::log::setStderr(false);
    const int count = int(state.range(0));
    engine::Engine e;
    e.setNavigation(engine::makeRecastNavigation({.cache = false}));
    furnish(e.world());
    auto ring = [](int i) {
        const float a = float(i) * 0.61803f * 2 * engine::kPi;
        return engine::Vec3{120 * std::cos(a), 0, 120 * std::sin(a)};
    };
    std::vector<engine::NavAgent*> agents;
    std::vector<int> next;
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& o = e.world().createObject("Agent");
        o.transform().setPosition(ring(i * 7));
        auto& a = o.addComponent<engine::NavAgent>();
        a.speed = 6;
        a.radius = 0.8f;
        a.stoppingDistance = 0.5f;
        a.setDestination(ring(i * 7 + 3));
        agents.push_back(&a);
        next.push_back(i * 7 + 4);
    }
    for (int i = 0; i < 60; ++i) e.frame(1.0 / 60); // the mesh is built and the paths found
    for (auto _ : state) {
        e.frame(1.0 / 60);
        for (int i = 0; i < count; ++i) {
            engine::NavAgent& a = *agents[std::size_t(i)];
            if (a.velocity().length() < 0.05f) a.setDestination(ring(next[std::size_t(i)]++));
        }
    }
}
BENCHMARK(BM_CrowdFrame)->Arg(0)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
