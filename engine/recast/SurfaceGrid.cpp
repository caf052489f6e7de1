#include "engine/recast/SurfaceGrid.h"

#include <cmath>

namespace engine::recast {

void SurfaceGrid::build(const NavGeometry& g, float minUp) {
    faces_.clear();
    for (std::size_t t = 0; t + 2 < g.triangles.size(); t += 3) {
        Face f{g.vertices[std::size_t(g.triangles[t])], g.vertices[std::size_t(g.triangles[t + 1])],
               g.vertices[std::size_t(g.triangles[t + 2])]};
        const Vec3 n = cross(f.b - f.a, f.c - f.a).normalized();
        if (n.y > minUp) faces_.push_back(f);
    }
    start_.clear();
    items_.clear();
    if (faces_.empty()) return;
    lo_ = {faces_[0].a.x, faces_[0].a.z};
    Vec2 hi = lo_;
    for (const Face& f : faces_)
        for (Vec3 p : {f.a, f.b, f.c}) {
            lo_ = {std::min(lo_.x, p.x), std::min(lo_.y, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.z)};
        }
    cell_ = std::max({(hi.x - lo_.x) / 256, (hi.y - lo_.y) / 256, 1.0f});
    nx_ = std::max(1, int(std::ceil((hi.x - lo_.x) / cell_)));
    nz_ = std::max(1, int(std::ceil((hi.y - lo_.y) / cell_)));
    start_.assign(std::size_t(nx_) * std::size_t(nz_) + 1, 0);
    // Two passes: count each cell's faces, then place them.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> fill;
        if (pass == 1) {
            for (std::size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
            items_.resize(std::size_t(start_.back()));
            fill.assign(start_.begin(), start_.end() - 1);
        }
        for (std::size_t i = 0; i < faces_.size(); ++i) {
            const Face& f = faces_[i];
            const int x0 = cellX(std::min({f.a.x, f.b.x, f.c.x})),
                      x1 = cellX(std::max({f.a.x, f.b.x, f.c.x}));
            const int z0 = cellZ(std::min({f.a.z, f.b.z, f.c.z})),
                      z1 = cellZ(std::max({f.a.z, f.b.z, f.c.z}));
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) {
                    const std::size_t c = std::size_t(z) * std::size_t(nx_) + std::size_t(x);
                    if (pass == 0)
                        ++start_[c + 1];
                    else
                        items_[std::size_t(fill[c]++)] = int(i);
                }
        }
    }
}

bool SurfaceGrid::height(Vec3 p, float reach, float& out) const {
    if (start_.empty()) return false;
    const float fx = (p.x - lo_.x) / cell_, fz = (p.z - lo_.y) / cell_;
    if (fx < 0 || fz < 0 || fx > float(nx_) || fz > float(nz_)) return false;
    const std::size_t c =
        std::size_t(std::min(int(fz), nz_ - 1)) * std::size_t(nx_) + std::size_t(std::min(int(fx), nx_ - 1));
    bool found = false;
    for (int k = start_[c]; k < start_[c + 1]; ++k) {
        const Face& f = faces_[std::size_t(items_[std::size_t(k)])];
        float h;
        if (!f.heightAt(p.x, p.z, h) || std::fabs(h - p.y) > reach) continue;
        if (!found || std::fabs(h - p.y) < std::fabs(out - p.y)) out = h;
        found = true;
    }
    return found;
}

} // namespace engine::recast
