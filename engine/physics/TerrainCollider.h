#pragma once
// A terrain heightfield. It spans `size.x` along +x and `size.z` along +z from its object's
// origin (plus `center`); `heights` holds samplesX × samplesZ values from 0 to 1, row by row
// along +z, each scaled by `size.y`. Solid from above only: a ray from below passes through.
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class TerrainCollider : public Collider {
public:
    TerrainCollider() : Collider(Shape::Terrain) {}
    Vec3 size() const { return size_; }
    int samplesX() const { return samplesX_; }
    int samplesZ() const { return samplesZ_; }
    const std::vector<float>& heights() const { return heights_; }
    // Fewer than 2 × 2 samples, or a count that does not match, leave no collider (a warning says why).
    void setHeights(int samplesX, int samplesZ, std::vector<float> heights);
    void setSize(Vec3 s);
    // Height in world units above the origin at a sample, before the object's scale; 0 outside.
    float sampleHeight(int x, int z) const;

private:
    ENGINE_FIELDS_FRIEND(TerrainCollider);
    Vec3 size_{100, 10, 100};
    int samplesX_ = 0;
    int samplesZ_ = 0;
    std::vector<float> heights_;
};

} // namespace engine
