#pragma once
// A static triangle mesh: `triangles` holds three vertex indices a face. A face's front is the
// side its (b - a) x (c - a) normal points to; rays and pushes act from the front. Meshes never
// join a body's shape: under a body they follow it without adding to its mass.
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
public:
    MeshCollider() : Collider(Shape::Mesh) {}
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    // Indices out of range or a count that is not a multiple of three leave no collider (a warning says why).
    void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);

private:
    ENGINE_FIELDS_FRIEND(MeshCollider);
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
};

} // namespace engine
