#include "app/Profile.h"

#include <algorithm>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace app {

std::uint64_t (*allocationCount)() = nullptr;
HeapCount heapCount;

void ProfileReport::add(const std::string& scene, const engine::FrameProfile& frame,
                        std::uint64_t allocations) {
    if (!scenes_.count(scene)) order_.push_back(scene);
    Scene& s = scenes_[scene];
    if (scene != last_) s.seen = 0; // entered (again): settle again
    last_ = scene;
    if (++s.seen > 1) s.mostAfterFirst = std::max(s.mostAfterFirst, allocations);
    if (s.seen <= kSettlingFrames) return;
    s.frames.push_back(frame);
    s.allocations.push_back(allocations);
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

template <class T> T quantile(std::vector<T> v, double q) {
    if (v.empty()) return T{};
    std::size_t i = std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(i), v.end());
    return v[i];
}

void row(std::ostream& out, const char* name, const std::vector<double>& ms) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-28s %9.4f %9.4f %9.4f\n", name, quantile(ms, 0.5),
                  quantile(ms, 0.99), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
    out << line;
}

} // namespace

void ProfileReport::print(std::ostream& out) const {
    for (const std::string& name : order_) {
        const Scene& s = scenes_.at(name);
        out << "profile: scene \"" << name << "\", " << s.frames.size() << " steady frames (after "
            << kSettlingFrames << " settling)\n";
        if (s.frames.empty()) continue;
        out << "  phase                          p50 ms    p99 ms    max ms\n";
        for (std::size_t p = 0; p < std::size_t(engine::FramePhase::Count); ++p) {
            std::vector<double> ms;
            for (const auto& f : s.frames) ms.push_back(f.seconds[p] * 1000);
            row(out, engine::framePhaseName(engine::FramePhase(p)), ms);
        }
        std::vector<double> total;
        for (const auto& f : s.frames) total.push_back(f.total() * 1000);
        row(out, "whole frame", total);
        if (allocationCount) {
            out << "  heap allocations per frame: p50 " << quantile(s.allocations, 0.5) << ", p99 "
                << quantile(s.allocations, 0.99) << ", max "
                << *std::max_element(s.allocations.begin(), s.allocations.end()) << "\n";
            out << "  heap allocations in any frame after the scene's first: most " << s.mostAfterFirst
                << "\n";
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
