#pragma once
// Every component class of the game: its folders, the packs it uses and the runner's check
// scene. The runner, the tests, the benchmarks and the fuzzers pass this to each engine they
// make (EngineConfig::components).
namespace engine {
class ComponentRegistry;
}

namespace app {

void registerGameComponents(engine::ComponentRegistry& registry);

} // namespace app
