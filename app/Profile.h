#pragma once
// `salvo --profile`: per scene, where each frame's time goes (p50, p99, max of every phase)
// and how many heap allocations a steady frame makes.
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/FrameProfile.h"

namespace app {

// Set by the executable's main, which counts allocations; null where nobody counts.
extern std::uint64_t (*allocationCount)();

class ProfileReport {
public:
    // Frames this soon after a scene starts are left out: loading and warming up are not steady.
    static constexpr int kSettlingFrames = 60;

    void add(const std::string& scene, const engine::FrameProfile& frame, std::uint64_t allocations);
    void print(std::ostream& out) const;

private:
    struct Scene {
        int seen = 0;
        // The most in any one frame but the first since the scene was entered (its load may
        // allocate, play should not), settling frames included.
        std::uint64_t mostAfterFirst = 0;
        std::vector<engine::FrameProfile> frames;
        std::vector<std::uint64_t> allocations;
    };
    std::map<std::string, Scene> scenes_;
    std::vector<std::string> order_;
    std::string last_;
};

} // namespace app
