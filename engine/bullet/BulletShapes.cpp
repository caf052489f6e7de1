#include "engine/bullet/BulletWorld.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"

namespace engine {

using namespace bullet;

namespace {

// Sizes use the magnitude of the scale: (-2, 1, 1) counts as (2, 1, 1).
Vec3 absScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

std::unique_ptr<btCollisionShape> boxShape(const BoxCollider& box, Vec3 s) {
    Vec3 half = scale(box.size(), s) * 0.5f;
    return std::make_unique<btBoxShape>(btVector3(std::max(std::fabs(half.x), kMinExtent),
                                                  std::max(std::fabs(half.y), kMinExtent),
                                                  std::max(std::fabs(half.z), kMinExtent)));
}

std::unique_ptr<btCollisionShape> sphereShape(const SphereCollider& sphere, Vec3 s) {
    float r = std::fabs(sphere.radius()) * std::max({s.x, s.y, s.z});
    return std::make_unique<btSphereShape>(std::max(r, kMinExtent));
}

std::unique_ptr<btCollisionShape> capsuleShape(const CapsuleCollider& cap, Vec3 s) {
    const int axis = std::clamp(cap.direction(), 0, 2);
    const float along = (&s.x)[axis];
    const float across = std::max((&s.x)[(axis + 1) % 3], (&s.x)[(axis + 2) % 3]);
    const float r = std::max(std::fabs(cap.radius()) * across, kMinExtent);
    const float straight = std::max(std::fabs(cap.height()) * along - 2 * r, 0.0f);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
    if (axis == 1) return std::make_unique<btCapsuleShape>(r, straight);
    return std::make_unique<btCapsuleShapeZ>(r, straight);
}

} // namespace

// buildShape does not clear the flag, so a collider rebuilt again and again with bad data logs
// once, even if the reason changes.
void BulletWorld::warnOnce(ColliderProxy& p, const std::string& why) {
    if (p.warned) return;
    p.warned = true;
    log::warning("collider on \"" + p.collider->object().world().pathOf(p.collider->object()) + "\" " + why +
                 ": it collides with nothing");
}

bool BulletWorld::buildMeshShape(ColliderProxy& p, const MeshCollider& m, Vec3 s) {
    const auto& verts = m.vertices();
    const auto& tris = m.triangles();
    if (tris.empty()) return true; // no mesh yet
    if (tris.size() % 3 != 0) {
        warnOnce(p, "has a triangle list whose length is not a multiple of 3");
        return true;
    }
    for (int i : tris)
        if (i < 0 || std::size_t(i) >= verts.size()) {
            warnOnce(p, "has a triangle index out of range");
            return false;
        }
    for (Vec3 v : verts) {
        Vec3 w = scale(v, s);
        p.vertices.insert(p.vertices.end(), {w.x, w.y, w.z});
    }
    p.indices = tris;
    btIndexedMesh part;
    part.m_numTriangles = int(tris.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(p.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = int(verts.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(p.vertices.data());
    part.m_vertexStride = 3 * sizeof(btScalar);
    p.mesh = std::make_unique<btTriangleIndexVertexArray>();
    p.mesh->addIndexedMesh(part, PHY_INTEGER);
    p.shape = std::make_unique<btBvhTriangleMeshShape>(p.mesh.get(), true);
    return true;
}

void BulletWorld::buildTerrainShape(ColliderProxy& p, const TerrainCollider& t, Vec3 s, Vec3& shift) {
    const int nx = t.samplesX(), nz = t.samplesZ();
    if (t.heights().empty()) return; // no heights yet
    if (nx < 2 || nz < 2 || t.heights().size() != std::size_t(nx) * std::size_t(nz)) {
        warnOnce(p, "needs at least 2 x 2 height samples and exactly samplesX x samplesZ heights");
        return;
    }
    const Vec3 size = scale(t.size(), s);
    p.heights.reserve(t.heights().size());
    for (float h : t.heights()) p.heights.push_back(h * size.y);
    auto [lo, hi] = std::minmax_element(p.heights.begin(), p.heights.end());
    const float minH = *lo, maxH = *hi;
    auto hf = std::make_unique<btHeightfieldTerrainShape>(nx, nz, p.heights.data(), minH, maxH, 1, false);
    hf->setLocalScaling(btVector3(std::max(std::fabs(size.x), kMinExtent) / float(nx - 1), 1,
                                  std::max(std::fabs(size.z), kMinExtent) / float(nz - 1)));
    p.shape = std::move(hf);
    // Bullet centres a heightfield on its bounds; ours starts at the object's origin.
    shift += Vec3{std::fabs(size.x) * 0.5f, (minH + maxH) * 0.5f, std::fabs(size.z) * 0.5f};
}

void BulletWorld::buildShape(ColliderProxy& p) {
    p.shape.reset();
    p.mesh.reset();
    p.vertices.clear();
    p.indices.clear();
    p.heights.clear();
    Collider& c = *p.collider;
    const Vec3 s = absScale(c.transform());
    Vec3 shift = scale(s, c.center());
    switch (c.shape()) {
    case Collider::Shape::Box:
        p.shape = boxShape(static_cast<BoxCollider&>(c), s);
        break;
    case Collider::Shape::Sphere:
        p.shape = sphereShape(static_cast<SphereCollider&>(c), s);
        break;
    case Collider::Shape::Capsule:
        p.shape = capsuleShape(static_cast<CapsuleCollider&>(c), s);
        break;
    case Collider::Shape::Mesh:
        // A mesh with an index out of range keeps its last offset.
        if (!buildMeshShape(p, static_cast<MeshCollider&>(c), s)) return;
        break;
    case Collider::Shape::Terrain:
        buildTerrainShape(p, static_cast<TerrainCollider&>(c), s, shift);
        break;
    }
    p.offset = btTransform(btQuaternion::getIdentity(), toBt(shift));
}

} // namespace engine
