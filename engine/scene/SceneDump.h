#pragma once
// A JSON picture of the live scene: every object with its tag, active flags, transform and
// every registered field of every component. For tests, bug reports and `salvo --dump`.
#include <cstdint>
#include <string>

namespace engine {

class World;

struct SceneDumpInfo {
    std::string sceneName;
    int buildIndex = -1;
    std::uint64_t frame = 0;
    double gameTime = 0;
    float timeScale = 1;
};

std::string dumpWorld(const World& world, const SceneDumpInfo& info);

} // namespace engine
