// Physics costs against Bullet driven directly, in the same run:
// - one physics step of 10, 100 and 1,000 boxes falling into piles, through the engine
//   (PhysicsWorld::step with its pose sync and first-touch tracking, then contact delivery)
//   against the same boxes on a bare Bullet world with the same settings. Every run takes the
//   same 300 steps from the same start, so both sides simulate the same 6 s of falling,
//   colliding and settling;
// - one ray cast against a scene of 1,000 static colliders, both ways.
// Run with --benchmark_enable_random_interleaving=true so a busy machine weighs on both sides
// alike, and compare the medians.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bullet/BulletBaseline.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace {

constexpr int kSteps = 300;
constexpr float kStep = 0.02f;

// Columns ten boxes high on a square footprint, each box a little above the one below.
template <class F> void pile(int count, F&& box) {
    const int columns = (count + 9) / 10;
    int side = 1;
    while (side * side < columns) ++side;
    for (int i = 0; i < count; ++i) {
        const int column = i / 10, level = i % 10;
        box(engine::Vec3{float(column % side) * 1.5f, 0.6f + float(level) * 1.1f,
                         float(column / side) * 1.5f});
    }
}

struct EnginePile {
    engine::Engine e{engine::EngineConfig{}};
    explicit EnginePile(int count) {
        engine::log::setStderr(false);
        e.setPhysics(engine::makeBulletPhysics());
        engine::SceneObject& ground = e.world().createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<engine::BoxCollider>().setSize({400, 1, 400});
        pile(count, [&](engine::Vec3 p) {
            engine::SceneObject& o = e.world().createObject("Box");
            o.transform().setPosition(p);
            auto& rb = o.addComponent<engine::RigidBody>();
            rb.setAngularDrag(0); // the baseline has no damping either
            o.addComponent<engine::BoxCollider>();
        });
    }
};

struct BarePile {
    engine::BulletBaseline b;
    explicit BarePile(int count) {
        b.addBox({0, -0.5f, 0}, {400, 1, 400}, 0);
        pile(count, [&](engine::Vec3 p) { b.addBox(p, {1, 1, 1}, 1); });
    }
};

// Both sides step the same piles the same 300 times, five runs each.
void pileSizes(benchmark::internal::Benchmark* b) {
    for (int n : {10, 100, 1000}) b->Arg(n);
    b->Iterations(kSteps)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

void BM_PhysicsStepEngine(benchmark::State& state) {
    EnginePile w(int(state.range(0)));
    engine::PhysicsWorld& physics = w.e.physics();
    for (auto _ : state) {
        physics.step(kStep);
        physics.deliverContacts(w.e.world());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PhysicsStepEngine)->Apply(pileSizes);

void BM_PhysicsStepBareBullet(benchmark::State& state) {
    BarePile w(int(state.range(0)));
    for (auto _ : state) w.b.step(kStep);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PhysicsStepBareBullet)->Apply(pileSizes);

// 1,000 boxes of assorted sizes on a 100 × 100 field, and rays straight down onto it from
// points on a grid that misses about as often as it hits.
struct Field {
    std::vector<engine::Vec3> centres, sizes, origins;
    Field() {
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < 1000; ++i) {
            centres.push_back({next() * 100, next() * 5, next() * 100});
            sizes.push_back({0.5f + next() * 2, 0.5f + next() * 4, 0.5f + next() * 2});
        }
        for (int x = 0; x < 32; ++x)
            for (int z = 0; z < 32; ++z) origins.push_back({float(x) * 3.2f, 50, float(z) * 3.2f});
    }
};

void BM_RaycastEngine(benchmark::State& state) {
    Field f;
    engine::Engine e{engine::EngineConfig{}};
    e.setPhysics(engine::makeBulletPhysics());
    for (std::size_t i = 0; i < f.centres.size(); ++i) {
        engine::SceneObject& o = e.world().createObject("Block");
        o.transform().setPosition(f.centres[i]);
        o.addComponent<engine::BoxCollider>().setSize(f.sizes[i]);
    }
    engine::PhysicsWorld& physics = e.physics();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        engine::RaycastHit hit;
        hits += physics.raycast(f.origins[i], {0, -1, 0}, hit);
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % f.origins.size();
    }
    state.counters["hit share"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastEngine)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RaycastBareBullet(benchmark::State& state) {
    Field f;
    engine::BulletBaseline b;
    for (std::size_t i = 0; i < f.centres.size(); ++i) b.addBox(f.centres[i], f.sizes[i], 0);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        engine::Vec3 point;
        // The engine casts an unlimited ray; Bullet needs an end: far below the field.
        hits += b.raycast(f.origins[i], f.origins[i] - engine::Vec3{0, 100, 0}, point);
        benchmark::DoNotOptimize(point);
        i = (i + 1) % f.origins.size();
    }
    state.counters["hit share"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastBareBullet)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
