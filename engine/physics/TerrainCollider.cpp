#include "engine/physics/TerrainCollider.h"

#include <cstddef>
#include <utility>

#include "engine/core/ComponentType.h"

namespace engine {

// Counts and samples change together before the one changed() call, so physics does not see new
// counts with old heights.
void TerrainCollider::setHeights(int samplesX, int samplesZ, std::vector<float> heights) {
    samplesX_ = samplesX;
    samplesZ_ = samplesZ;
    heights_ = std::move(heights);
    changed();
}

void TerrainCollider::setSize(Vec3 s) {
    size_ = s;
    changed();
}

float TerrainCollider::sampleHeight(int x, int z) const {
    if (x < 0 || z < 0 || x >= samplesX_ || z >= samplesZ_) return 0;
    // Row by row along z: with samplesX_ 4, sample (1, 2) is at 2 * 4 + 1 = 9.
    std::size_t i = std::size_t(z) * std::size_t(samplesX_) + std::size_t(x);
    // The array may be shorter than the counts promise, so the index is checked too. A stored 0.5
    // with size_.y 10 gives 5.
    return i < heights_.size() ? heights_[i] * size_.y : 0;
}

ENGINE_COMPONENT(TerrainCollider) {
    t.about("a heightfield ground, solid from above");
    t.base<Collider>();
    ENGINE_FIELD(size_).about("span along x and z from the object's origin, and the height of a sample of 1");
    ENGINE_FIELD(samplesX_).about("number of height samples along x");
    ENGINE_FIELD(samplesZ_).about("number of height samples along z");
    ENGINE_FIELD(heights_).about("samplesX × samplesZ heights from 0 to 1, row by row along +z");
}

} // namespace engine
