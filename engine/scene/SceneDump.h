#pragma once
// A JSON picture of the live scene: every object with its tag, active flags, transform and
// every registered field of every component. For tests, bug reports and `salvo --dump`.
//
// Top level: "scene", "buildIndex", "clock" {frame, gameTime, timeScale, realTime}, "audio"
// {volume, paused}, "load" (an asynchronous load under way: {scene, progress}, else null),
// any further sections the caller adds ("adverts"), then "objects". Every object's "path" is
// unique (`World::pathOf`) and reaches it again through `World::findByPath`.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

class Engine;
class World;

struct SceneDumpInfo {
    std::string sceneName;
    int buildIndex = -1;
    std::uint64_t frame = 0;
    double gameTime = 0;
    float timeScale = 1;
    double realTime = 0;
    float volume = 1;
    bool paused = false;
    std::string loadScene; // empty: no asynchronous load under way
    float loadProgress = 0;
    std::vector<std::pair<std::string, Value>> sections;
};

// Everything above the objects, as the engine stands now.
SceneDumpInfo dumpInfoOf(Engine& engine);

std::string dumpWorld(const World& world, const SceneDumpInfo& info);

} // namespace engine
