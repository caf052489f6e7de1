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

ENGINE_COMPONENT(MeshCollider) {
    t.about("a static triangle mesh for contacts and rays; solid from the front of each face");
    t.base<Collider>();
    ENGINE_FIELD(vertices_).about("the corners, in the object's frame");
    ENGINE_FIELD(triangles_)
        .about("three indices into vertices for each face; the front is where (b - a) x (c - a) points");
}

} // namespace engine
