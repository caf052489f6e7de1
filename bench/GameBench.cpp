// How a simulated frame's cost grows with the game's load: rockets in flight and
// destructible targets, logic and physics, no rendering. Baseline: an empty frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameEngine.h"
#include "common/TargetBunker.h"
#include "engine/bullet/BulletBaseline.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "hud/HealthBar.h"

#ifndef SALVO_ASSETS_DIR
#define SALVO_ASSETS_DIR "assets"
#endif

namespace {

struct Battlefield {
    // Physics alone: the rockets' own work, without navigation or adverts.
    std::unique_ptr<engine::Engine> owned = app::makeGameEngine(
        {.config = {.assetsDir = SALVO_ASSETS_DIR}, .simulatedAds = false, .navigation = false});
    engine::Engine& e = *owned;
    Battlefield() {
        engine::log::setStderr(false);
        engine::SceneObject& ground = e.world().createObject("Ground");
        auto& box = ground.addComponent<engine::BoxCollider>();
        box.setSize({2000, 1, 2000});
        box.setCenter({0, -0.5f, 0});
    }
};

void rocketCounters(benchmark::State& state, int n) {
    state.counters["rockets"] = double(n);
    state.counters["per_rocket"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Rockets high up, so they stay in flight for the whole measurement: 300 frames, 5 s of
// game time, of a fall that takes about 9 s. With `trails` off their smoke trails are switched
// off, leaving the physics and the rockets' own logic.
void rocketsInFlight(benchmark::State& state, bool trails) {
    Battlefield b;
    engine::TemplateRef rocket;
    b.e.scenes().templates().get("PlayerRocket", rocket);
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        engine::SceneObject* r = b.e.world().instantiate(rocket, {float(i % 40) * 3, 400, float(i / 40) * 3},
                                                         engine::Quat::euler(-80, 0, 0));
        if (engine::Transform* trail = r ? r->transform().find("Model/Trail") : nullptr; trail && !trails)
            trail->object().setActive(false);
    }
    b.e.frame(1.0 / 60);
    for (auto _ : state) b.e.frame(1.0 / 60);
    rocketCounters(state, n);
    state.counters["left"] = double(b.e.world().findAllWithTag("Rocket").size());
}

// From a few rockets to ten times a big volley, 300 frames each.
void rocketCounts(benchmark::internal::Benchmark* b) {
    for (int n : {10, 100, 1000, 5000, 10000}) b->Arg(n);
    b->Iterations(300)->Unit(benchmark::kMicrosecond);
}

void BM_FrameWithRocketsInFlight(benchmark::State& state) {
    rocketsInFlight(state, true);
}
BENCHMARK(BM_FrameWithRocketsInFlight)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
void BM_FrameWithRocketsInFlightNoTrails(benchmark::State& state) {
    rocketsInFlight(state, false);
}
BENCHMARK(BM_FrameWithRocketsInFlightNoTrails)->Apply(rocketCounts);

// The same rockets' bodies on Bullet driven directly (the ball, its mass, drag and sweep, the
// ground), stepped as the engine's clock steps 60 frames a second at 0.02 s a physics step:
// the baseline the engine's cost per rocket is held to.
void BM_RocketsInFlightBareBullet(benchmark::State& state) {
    engine::BulletBaseline b;
    b.addBox({0, -0.5f, 0}, {2000, 1, 2000}, 0);
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i)
        b.addBall({float(i % 40) * 3, 400, float(i / 40) * 3}, engine::Quat::euler(-80, 0, 0), 0.15f, 1, 0,
                  0.05f, 0.02f);
    double due = 0;
    auto frame = [&] {
        for (due += 1.0 / 60; due >= 0.02 - 1e-9; due -= 0.02) b.step(0.02f);
    };
    frame();
    for (auto _ : state) frame();
    rocketCounters(state, n);
}
BENCHMARK(BM_RocketsInFlightBareBullet)->Apply(rocketCounts);

// A volley entering and leaving: its rockets made, a frame whose step takes their bodies in,
// all destroyed, a frame that removes them. Each rocket's share stays flat from 1,000 to 10,000
// only while no body added or removed costs a look at every other.
void BM_RocketVolleyInAndOut(benchmark::State& state) {
    Battlefield b;
    engine::TemplateRef rocket;
    b.e.scenes().templates().get("PlayerRocket", rocket);
    const int n = int(state.range(0));
    std::vector<engine::SceneObject*> volley;
    volley.reserve(std::size_t(n));
    b.e.frame(1.0 / 60);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            volley.push_back(b.e.world().instantiate(rocket, {float(i % 40) * 3, 400, float(i / 40) * 3},
                                                     engine::Quat::euler(-80, 0, 0)));
        b.e.frame(1.0 / 30);
        for (engine::SceneObject* r : volley)
            if (r) b.e.world().destroy(*r);
        b.e.frame(1.0 / 30);
        volley.clear();
    }
    rocketCounters(state, n);
}
// A volley of 1,000, 5,000 and 10,000, a few times over.
void volleySizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 5000, 10000}) b->Arg(n);
    b->Iterations(5)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_RocketVolleyInAndOut)->Apply(volleySizes);

// The same volley's bodies on Bullet driven directly: added, a frame's steps, removed in the
// order they came, a frame's steps.
void BM_RocketVolleyInAndOutBareBullet(benchmark::State& state) {
    engine::BulletBaseline b;
    b.addBox({0, -0.5f, 0}, {2000, 1, 2000}, 0);
    const int n = int(state.range(0));
    b.step(0.02f);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            b.addBall({float(i % 40) * 3, 400, float(i / 40) * 3}, engine::Quat::euler(-80, 0, 0), 0.15f, 1,
                      0, 0.05f, 0.02f);
        b.step(0.02f);
        b.removeBodies();
        b.step(0.02f);
    }
    rocketCounters(state, n);
}
BENCHMARK(BM_RocketVolleyInAndOutBareBullet)->Apply(volleySizes);

void BM_FrameWithTargets(benchmark::State& state) {
    Battlefield b;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        engine::SceneObject& t = b.e.world().createObject("TargetBunker");
        t.setTag("Enemy");
        t.transform().setPosition({float(i % 25) * 8, 1, float(i / 25) * 8});
        t.addComponent<engine::BoxCollider>();
        auto& health = t.addComponent<game::TargetBunker>();
        health.BunkerHealth = 50; // damaged: regenerating every frame
        t.addComponent<game::HealthBar>();
    }
    b.e.frame(1.0 / 60);
    for (auto _ : state) b.e.frame(1.0 / 60);
    state.counters["targets"] = double(n);
}
BENCHMARK(BM_FrameWithTargets)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_EmptyBattlefieldFrame(benchmark::State& state) {
    Battlefield b;
    b.e.frame(1.0 / 60);
    for (auto _ : state) b.e.frame(1.0 / 60);
}
BENCHMARK(BM_EmptyBattlefieldFrame)->Unit(benchmark::kMicrosecond);

} // namespace
