// Engine costs against baselines measured in the same run:
// - frame-tick dispatch to 10,000 components against a plain loop of virtual calls;
// - a whole headless frame with those components against an empty frame;
// - loading a scene of 500 objects against parsing its JSON alone;
// - loading scenes of 25,000 to 200,000 top-level objects, each naming the one before it, as the
//   game loads a scene (read, build, replace, wake), against parsing the largest alone: the time
//   grows with the objects, not with their square.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr int kComponents = 10000;

class BenchTicker : public engine::Component {
public:
    int ticks = 0;
    void onFrame() override { ++ticks; }
};
ENGINE_COMPONENT(BenchTicker) {
    ENGINE_FIELD(ticks);
}
// A reference for the loader to resolve.
class BenchLink : public engine::Component {
public:
    engine::ObjectRef target;
};
ENGINE_COMPONENT(BenchLink) {
    ENGINE_FIELD(target);
}
void registerBenchComponents(engine::ComponentRegistry& r) {
    ENGINE_REGISTER(r, BenchTicker);
    ENGINE_REGISTER(r, BenchLink);
}

// The baseline: objects of a component's size behind a base class. A second class exists so
// the compiler cannot guess the target and turn the virtual call into a direct one; the list
// holds the first class only, like the ticker list below.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void tick() = 0;
};
template <int Kind> struct PlainTicker final : PlainBase {
    int ticks = 0;
    char sameSizeAsAComponent[sizeof(BenchTicker) - sizeof(void*) - sizeof(int)];
    void tick() override { ticks += Kind; }
};

void BM_VirtualLoopBaseline(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objs;
    for (int i = 0; i + 1 < kComponents; ++i) objs.push_back(std::make_unique<PlainTicker<1>>());
    objs.push_back(std::make_unique<PlainTicker<2>>());
    std::vector<PlainBase*> list;
    for (auto& o : objs) list.push_back(o.get());
    for (auto _ : state) {
        for (PlainBase* p : list) p->tick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_VirtualLoopBaseline);

struct TickerWorld {
    engine::Engine e{engine::EngineConfig{.components = {registerBenchComponents}}};
    TickerWorld() {
        engine::log::setStderr(false);
        for (int i = 0; i < kComponents; ++i) e.world().createObject("o").addComponent<BenchTicker>();
        e.frame(1.0 / 60); // everything starts
    }
};

void BM_FrameTickDispatch(benchmark::State& state) {
    TickerWorld w;
    for (auto _ : state) {
        w.e.world().runFrameTicks();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FrameTickDispatch);

void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine e{engine::EngineConfig{.components = {registerBenchComponents}}};
    for (auto _ : state) e.frame(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWith10kComponents(benchmark::State& state) {
    TickerWorld w;
    for (auto _ : state) w.e.frame(1.0 / 60);
}
BENCHMARK(BM_FrameWith10kComponents);

std::string sceneOf(int objects) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < objects; ++i) {
        if (i) s += ",";
        s +=
            "{\"name\": \"Obj" + std::to_string(i) + "\", \"tag\": \"Enemy\", \"position\": [" +
            std::to_string(i) +
            ", 0, 0], \"components\": [{\"type\": \"BenchTicker\", \"ticks\": 1}], \"children\": [{\"name\": "
            "\"Child\", \"position\": [0, 1, 0]}]}";
    }
    return s + "]}";
}

void BM_ParseScene500Baseline(benchmark::State& state) {
    std::string text = sceneOf(500);
    for (auto _ : state) {
        engine::SceneDesc d;
        benchmark::DoNotOptimize(engine::parseScene(text, "bench.json", d).ok());
    }
}
BENCHMARK(BM_ParseScene500Baseline)->Unit(benchmark::kMicrosecond);

void BM_LoadScene500(benchmark::State& state) {
    std::string text = sceneOf(500);
    engine::Engine e{engine::EngineConfig{.components = {registerBenchComponents}}};
    for (auto _ : state) {
        engine::SceneDesc d;
        engine::parseScene(text, "bench.json", d);
        std::vector<engine::SceneObject*> roots;
        engine::SceneBuilder::buildScene(e.world(), d, e.scenes().templates(), roots);
        for (auto* r : roots) e.world().wake(*r);
        state.PauseTiming();
        e.world().destroyAllExceptKept({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene500)->Unit(benchmark::kMicrosecond);

std::string rootsScene(int roots) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < roots; ++i) {
        const std::string name = "R" + std::to_string(i);
        s += (i ? ",\n" : "\n") + std::string("{\"name\": \"") + name +
             "\", \"tag\": \"Enemy\", \"position\": [" + std::to_string(i % 100) + ", 0, " +
             std::to_string(i / 100) +
             "], \"components\": [{\"type\": \"BenchTicker\"}, {\"type\": \"BenchLink\", \"target\": \"R" +
             std::to_string(i ? i - 1 : 0) + "\"}]}";
    }
    return s + "\n]}";
}

// An assets folder holding an empty scene and one of `roots` top-level objects.
struct RootsAssets {
    std::filesystem::path dir;
    explicit RootsAssets(int roots) {
        dir = std::filesystem::temp_directory_path() / ("salvo-bench-roots-" + std::to_string(roots));
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "build.json") << "{\"scenes\": [\"Empty\", \"Roots\"]}";
        std::ofstream(dir / "scenes" / "Empty.json") << "{\"objects\": []}";
        std::ofstream(dir / "scenes" / "Roots.json") << rootsScene(roots);
    }
    ~RootsAssets() { std::filesystem::remove_all(dir); }
};

void BM_LoadRoots(benchmark::State& state) {
    engine::log::setStderr(false);
    RootsAssets assets(int(state.range(0)));
    engine::Engine e{
        engine::EngineConfig{.assetsDir = assets.dir.string(), .components = {registerBenchComponents}}};
    e.scenes().loadBuildList();
    for (auto _ : state) {
        if (auto err = e.scenes().loadNow("Roots"); !err.empty()) state.SkipWithError(err.c_str());
        state.PauseTiming();
        e.scenes().loadNow("Empty");
        state.ResumeTiming();
    }
    state.counters["roots"] = double(state.range(0));
}
BENCHMARK(BM_LoadRoots)->Arg(25000)->Arg(100000)->Arg(200000)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ParseRoots200000Baseline(benchmark::State& state) {
    const std::string text = rootsScene(200000);
    for (auto _ : state) {
        engine::SceneDesc d;
        benchmark::DoNotOptimize(engine::parseScene(text, "roots.json", d).ok());
    }
}
BENCHMARK(BM_ParseRoots200000Baseline)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
