#include "engine/bullet/WakeIndex.h"

#include <algorithm>
#include <cmath>

#include "engine/bullet/BulletWorld.h"

namespace engine::bullet {

namespace {
constexpr std::int32_t kReach = 1 << 20; // cells each way from the origin: 4,000 km
} // namespace

bool WakeIndex::cellsOf(const btVector3& lo, const btVector3& hi, Cells& c) {
    for (int i = 0; i < 3; ++i) {
        const float a = std::floor(lo[i] / kCell), b = std::floor(hi[i] / kCell);
        if (!(a >= -float(kReach) && b < float(kReach) && a <= b)) return false; // NaN too
        c.lo[i] = std::int32_t(a);
        c.hi[i] = std::int32_t(b);
    }
    return true;
}

std::uint64_t WakeIndex::key(std::int32_t x, std::int32_t y, std::int32_t z) {
    const auto part = [](std::int32_t v) { return std::uint64_t(v + kReach) & 0x1FFFFF; };
    return part(x) << 42 | part(y) << 21 | part(z);
}

void WakeIndex::insert(BodyProxy& b, std::vector<BodyProxy*>& wideList) {
    // Static and kinematic bodies are never woken, and those out of the world not yet.
    if (!b.inWorld || b.rb->isStaticOrKinematicObject()) return;
    btVector3 lo, hi;
    b.rb->getAabb(lo, hi);
    Cells c;
    if (!cellsOf(lo, hi, c) || c.count() > kWideCells) {
        wideList.push_back(&b);
        return;
    }
    for (std::int32_t x = c.lo[0]; x <= c.hi[0]; ++x)
        for (std::int32_t y = c.lo[1]; y <= c.hi[1]; ++y)
            for (std::int32_t z = c.lo[2]; z <= c.hi[2]; ++z) entries_.emplace_back(key(x, y, z), &b);
}

void WakeIndex::build(const std::vector<std::unique_ptr<BodyProxy>>& bodies) {
    entries_.clear();
    wide_.clear();
    late_.clear();
    for (const auto& b : bodies) insert(*b, wide_);
    std::sort(entries_.begin(), entries_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    built_ = true;
}

void WakeIndex::added(BodyProxy& b) {
    if (!built_) return;
    late_.push_back(&b);
    // Too many to look at on every question: make the grid again at the next one.
    if (late_.size() > std::max(kBodiesForGrid, entries_.size() / 8)) built_ = false;
}

} // namespace engine::bullet
