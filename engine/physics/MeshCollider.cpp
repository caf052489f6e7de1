/*
 * Holds a collider's triangle mesh, reports its replacement to physics, and lists the fields that
 * component data can set.
 */
#include "engine/physics/MeshCollider.h"

#include <utility>

#include "engine/core/ComponentType.h"

namespace engine {

// Both arrays are replaced before changed() runs, so physics does not pair new vertices with old
// indices.
void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    changed();
}

struct MeshColliderFields {
    static constexpr auto center = &MeshCollider::center_;
    static constexpr auto isTrigger = &MeshCollider::isTrigger_;
    static constexpr auto vertices = &MeshCollider::vertices_;
    static constexpr auto triangles = &MeshCollider::triangles_;
};

ENGINE_COMPONENT(MeshCollider) {
    ENGINE_FIELD_VIA(MeshColliderFields, center);
    ENGINE_FIELD_VIA(MeshColliderFields, isTrigger);
    ENGINE_FIELD_VIA(MeshColliderFields, vertices);
    ENGINE_FIELD_VIA(MeshColliderFields, triangles);
}

} // namespace engine
