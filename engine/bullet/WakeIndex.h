#pragma once
// Which bodies' bounds may meet a box, for waking those that touch something about to leave.
// One scan of every body answers a few such questions; a burst of them (a volley's rockets
// entering or going, a scene torn down) would make that quadratic, so after a few scans the
// bodies' bounds go into a grid of sorted cells, kept until poses change.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <LinearMath/btVector3.h>

namespace engine::bullet {

struct BodyProxy;

class WakeIndex {
public:
    // Poses changed: every bound in the grid may be stale.
    void invalidate() {
        built_ = false;
        scans_ = 0;
    }
    // A body entered the world or changed shape since the grid was made.
    void added(BodyProxy& b);
    // Calls `visit` for every body whose bounds may meet [lo, hi] (some more than once), and
    // returns true; false when the caller should rather look at every body itself.
    template <class Visit>
    bool candidates(const std::vector<std::unique_ptr<BodyProxy>>& bodies, const btVector3& lo,
                    const btVector3& hi, Visit&& visit);

private:
    static constexpr float kCell = 4;                  // m: a few rockets' spacing
    static constexpr std::size_t kScansBeforeGrid = 8; // few questions: scanning is cheaper
    static constexpr std::size_t kBodiesForGrid = 64;
    static constexpr int kWideCells = 8;   // a body over more cells is kept apart
    static constexpr int kQueryCells = 64; // a box over more cells scans instead

    struct Cells {
        std::int32_t lo[3], hi[3];
        int count() const { return (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1); }
    };
    static bool cellsOf(const btVector3& lo, const btVector3& hi, Cells& c);
    static std::uint64_t key(std::int32_t x, std::int32_t y, std::int32_t z);
    void build(const std::vector<std::unique_ptr<BodyProxy>>& bodies);
    void insert(BodyProxy& b, std::vector<BodyProxy*>& wideList);

    std::vector<std::pair<std::uint64_t, BodyProxy*>> entries_; // sorted by cell
    std::vector<BodyProxy*> wide_;                              // large or unbounded bodies
    std::vector<BodyProxy*> late_;                              // entered since the grid was made
    std::size_t scans_ = 0;
    bool built_ = false;
};

} // namespace engine::bullet

namespace engine::bullet {

template <class Visit>
bool WakeIndex::candidates(const std::vector<std::unique_ptr<BodyProxy>>& bodies, const btVector3& lo,
                           const btVector3& hi, Visit&& visit) {
    if (!built_) {
        if (bodies.size() < kBodiesForGrid || ++scans_ <= kScansBeforeGrid) return false;
        build(bodies);
    }
    Cells c;
    if (!cellsOf(lo, hi, c) || c.count() > kQueryCells) return false;
    for (std::int32_t x = c.lo[0]; x <= c.hi[0]; ++x)
        for (std::int32_t y = c.lo[1]; y <= c.hi[1]; ++y)
            for (std::int32_t z = c.lo[2]; z <= c.hi[2]; ++z) {
                const std::uint64_t k = key(x, y, z);
                const auto first =
                    std::lower_bound(entries_.begin(), entries_.end(), k,
                                     [](const auto& e, std::uint64_t c) { return e.first < c; });
                for (auto it = first; it != entries_.end() && it->first == k; ++it) visit(*it->second);
            }
    for (BodyProxy* b : wide_) visit(*b);
    for (BodyProxy* b : late_) visit(*b);
    return true;
}

} // namespace engine::bullet
