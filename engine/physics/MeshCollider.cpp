#include "engine/physics/MeshCollider.h"

#include <utility>

#include "engine/core/ComponentType.h"

namespace engine {

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    changed();
}

ENGINE_COMPONENT(MeshCollider) {
    t.base<Collider>();
    ENGINE_FIELD(vertices_);
    ENGINE_FIELD(triangles_);
}

} // namespace engine
