/*
 * Holds a terrain's height samples and size, reports their replacement to physics, and reads
 * single heights back in scaled form.
 */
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

struct TerrainColliderFields {
    static constexpr auto center = &TerrainCollider::center_;
    static constexpr auto isTrigger = &TerrainCollider::isTrigger_;
    static constexpr auto size = &TerrainCollider::size_;
    static constexpr auto samplesX = &TerrainCollider::samplesX_;
    static constexpr auto samplesZ = &TerrainCollider::samplesZ_;
    static constexpr auto heights = &TerrainCollider::heights_;
};

ENGINE_COMPONENT(TerrainCollider) {
    ENGINE_FIELD_VIA(TerrainColliderFields, center);
    ENGINE_FIELD_VIA(TerrainColliderFields, isTrigger);
    ENGINE_FIELD_VIA(TerrainColliderFields, size);
    ENGINE_FIELD_VIA(TerrainColliderFields, samplesX);
    ENGINE_FIELD_VIA(TerrainColliderFields, samplesZ);
    ENGINE_FIELD_VIA(TerrainColliderFields, heights);
}

} // namespace engine
