#include "app/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace app {

std::uint64_t (*allocationCount)() = nullptr;
std::uint64_t (*driverAllocationCount)() = nullptr;
HeapCount heapCount;

namespace {

// Buckets above 256 units grow by 1/256 each: as wide as a unit where they start.
constexpr double kLinear = 255.5, kRatio = 1 + 1.0 / 256;
// Far above any frame's milliseconds or allocations; keeps the bucket count bounded (~7,000).
constexpr double kMostUnits = 1e15;
// The report prints milliseconds to four places.
constexpr double kMsUnit = 1e-4;

} // namespace

std::size_t Spread::index(double v) const {
    double u = v / unit_;
    if (!(u > 0)) return 0; // negative, NaN
    if (u < kLinear) return std::size_t(std::lround(u));
    u = std::min(u, kMostUnits);
    return 256 + std::size_t(std::log(u / kLinear) / std::log(kRatio));
}

double Spread::valueAt(std::size_t i) const {
    if (i < 256) return double(i) * unit_;
    return kLinear * std::pow(kRatio, double(i - 256) + 0.5) * unit_;
}

void Spread::add(double v) {
    const std::size_t i = index(v);
    if (i >= counts_.size()) counts_.resize(i + 1);
    ++counts_[i];
    max_ = count_++ ? std::max(max_, v) : v;
}

double Spread::quantile(double q) const {
    if (count_ == 0) return 0;
    const std::uint64_t rank = std::min(count_ - 1, std::uint64_t(q * double(count_ - 1) + 0.5));
    if (rank == count_ - 1) return max_;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < counts_.size(); ++i)
        if ((seen += counts_[i]) > rank) return std::min(valueAt(i), max_);
    return max_;
}

ProfileReport::Scene::Scene() {
    phases.fill(Spread(kMsUnit));
    total = Spread(kMsUnit);
}

void ProfileReport::add(const std::string& scene, const engine::FrameProfile& frame,
                        std::uint64_t allocations, std::uint64_t driverAllocations) {
    if (!scenes_.count(scene)) order_.push_back(scene);
    Scene& s = scenes_[scene];
    if (scene != last_) s.seen = 0; // entered (again): settle again
    last_ = scene;
    if (++s.seen > 1) {
        s.mostAfterFirst = std::max(s.mostAfterFirst, allocations);
        s.driverMostAfterFirst = std::max(s.driverMostAfterFirst, driverAllocations);
    }
    if (s.seen <= kSettlingFrames) return;
    for (std::size_t p = 0; p < s.phases.size(); ++p) s.phases[p].add(frame.seconds[p] * 1000);
    s.total.add(frame.total() * 1000);
    s.allocations.add(double(allocations));
}

void ProfileReport::sampleHeap() {
#if defined(__GLIBC__)
    if (!heapCount.liveBytes) return;
    const struct mallinfo2 m = mallinfo2();
    othersPeak_ = std::max(othersPeak_, std::int64_t(m.uordblks + m.hblkhd) - heapCount.liveBytes());
#endif
}

namespace {

double mb(std::int64_t bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

void row(std::ostream& out, const char* name, const Spread& ms) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-28s %9.4f %9.4f %9.4f\n", name, ms.quantile(0.5), ms.quantile(0.99),
                  ms.max());
    out << line;
}

std::uint64_t whole(double v) {
    return std::uint64_t(std::llround(v));
}

} // namespace

void ProfileReport::textures(int count, std::size_t bytes) {
    auto it = scenes_.find(last_);
    if (it == scenes_.end() || it->second.seen < 2) return;
    Scene& s = it->second;
    if (s.textureCount < 0 || bytes > s.textureBytes) {
        s.textureBytes = bytes;
        s.textureCount = count;
    }
}

void ProfileReport::print(std::ostream& out) const {
    for (const std::string& name : order_) {
        const Scene& s = scenes_.at(name);
        out << "profile: scene \"" << name << "\", " << s.total.count() << " steady frames (after "
            << kSettlingFrames << " settling)\n";
        if (s.textureCount >= 0) {
            char line[120];
            std::snprintf(line, sizeof line, "  GL textures after the first frame: at most %.1f MB in %d\n",
                          mb(std::int64_t(s.textureBytes)), s.textureCount);
            out << line;
        }
        if (s.total.count() == 0) continue;
        out << "  phase                          p50 ms    p99 ms    max ms\n";
        for (std::size_t p = 0; p < s.phases.size(); ++p)
            row(out, engine::framePhaseName(engine::FramePhase(p)), s.phases[p]);
        row(out, "whole frame", s.total);
        if (allocationCount) {
            out << "  heap allocations per frame: p50 " << whole(s.allocations.quantile(0.5)) << ", p99 "
                << whole(s.allocations.quantile(0.99)) << ", max " << whole(s.allocations.max()) << "\n";
            out << "  heap allocations in any frame after the scene's first: most " << s.mostAfterFirst
                << "\n";
            if (driverAllocationCount)
                out << "  the GL driver's own (its shader compiler), counted apart: most "
                    << s.driverMostAfterFirst << "\n";
        } else {
            out << "  heap allocations: not counted in this build\n";
        }
    }
    if (heapCount.peakBytes) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "profile: the game's own heap, at most %.1f MB (%.1f MB at the end)\n",
                      mb(heapCount.peakBytes()), mb(heapCount.liveBytes()));
        out << line;
        if (othersPeak_ >= 0) {
            std::snprintf(
                line, sizeof line,
                "profile: the rest of the heap (the GL driver, the system's libraries), at most %.1f MB\n",
                mb(othersPeak_));
            out << line;
        }
    }
}

} // namespace app
