#pragma once
// The walkable faces of the source geometry by ground cell. The mesh's heights are voxel
// heights, a little above the ground on slopes; agents stand on the faces themselves.
#include <algorithm>
#include <vector>

#include "engine/core/Math.h"
#include "engine/navigation/Navigation.h"

namespace engine::recast {

class SurfaceGrid {
public:
    void build(const NavGeometry& g, float minUp);
    // The height of the face under (p.x, p.z) nearest p.y, no farther from it than `reach`.
    bool height(Vec3 p, float reach, float& out) const;

private:
    struct Face {
        Vec3 a, b, c;
        bool heightAt(float x, float z, float& h) const {
            const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
            if (std::fabs(d) < 1e-12f) return false;
            const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
            const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
            const float w = 1 - u - v;
            constexpr float e = -1e-5f;
            if (u < e || v < e || w < e) return false;
            h = u * a.y + v * b.y + w * c.y;
            return true;
        }
    };
    int cellX(float x) const { return std::clamp(int((x - lo_.x) / cell_), 0, nx_ - 1); }
    int cellZ(float z) const { return std::clamp(int((z - lo_.y) / cell_), 0, nz_ - 1); }

    std::vector<Face> faces_;
    std::vector<int> start_, items_;
    Vec2 lo_;
    float cell_ = 1;
    int nx_ = 0, nz_ = 0;
};

} // namespace engine::recast
