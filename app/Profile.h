#pragma once
// `salvo --profile`: per scene, where each frame's time goes (p50, p99, max of every phase)
// and how many heap allocations a steady frame makes.
#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/FrameProfile.h"

namespace app {

// Set by the executable's main, which counts allocations; null where nobody counts.
extern std::uint64_t (*allocationCount)();
// Of those, the ones the GL driver made itself (its shader compiler), counted apart.
extern std::uint64_t (*driverAllocationCount)();

// The executable's count of the bytes its own code holds through operator new: live now and at
// the most so far. What a thread allocates inside a DriverScope is the GL driver's (its compiler
// allocates through operator new too) and not counted. Null where nobody counts.
struct HeapCount {
    std::int64_t (*liveBytes)() = nullptr;
    std::int64_t (*peakBytes)() = nullptr;
    void (*driverDepth)(int change) = nullptr;
};
extern HeapCount heapCount;

class DriverScope {
public:
    DriverScope() {
        if (heapCount.driverDepth) heapCount.driverDepth(1);
    }
    ~DriverScope() {
        if (heapCount.driverDepth) heapCount.driverDepth(-1);
    }
    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;
};

// Samples of one measure in bounded memory, however long the run: exact to `unit` below 256
// units, within 0.2 % above (buckets of a constant ratio).
class Spread {
public:
    explicit Spread(double unit = 1) : unit_(unit) {}
    void add(double v);
    // The sample of rank q * (count - 1), rounded, in order; 0 with none.
    double quantile(double q) const;
    double max() const { return max_; }
    std::uint64_t count() const { return count_; }

private:
    std::size_t index(double v) const;
    double valueAt(std::size_t i) const;

    double unit_;
    std::vector<std::uint64_t> counts_;
    std::uint64_t count_ = 0;
    double max_ = 0;
};

class ProfileReport {
public:
    // Frames this soon after a scene starts are left out: loading and warming up are not steady.
    static constexpr int kSettlingFrames = 60;

    void add(const std::string& scene, const engine::FrameProfile& frame, std::uint64_t allocations,
             std::uint64_t driverAllocations = 0);
    // After each frame: the GL textures the renderer holds (the current scene's).
    void textures(int count, std::size_t bytes);
    // After each frame: what the heap holds besides the game's own bytes (where malloc says).
    void sampleHeap();
    void print(std::ostream& out) const;

private:
    struct Scene {
        Scene();
        int seen = 0;
        // The most in any one frame but the first since the scene was entered (its load may
        // allocate, play should not), settling frames included.
        std::uint64_t mostAfterFirst = 0, driverMostAfterFirst = 0;
        // Steady frames: each phase's milliseconds, the whole frame's, the allocations.
        std::array<Spread, std::size_t(engine::FramePhase::Count)> phases;
        Spread total, allocations;
        // The most bytes of textures held after the scene's first frame, and their count then.
        std::size_t textureBytes = 0;
        int textureCount = -1;
    };
    std::map<std::string, Scene> scenes_;
    std::vector<std::string> order_;
    std::string last_;
    std::int64_t othersPeak_ = -1;
};

} // namespace app
