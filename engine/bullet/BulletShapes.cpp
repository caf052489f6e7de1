/*
 * Builds the Bullet shape for one collider from its kind, its dimensions and its object's world
 * scale. The scale is baked into the dimensions, vertices and heights, and the collider's centre
 * becomes an offset kept beside the shape. Mesh and terrain shapes read arrays stored in the
 * proxy, so those must stay unchanged for as long as the shape exists. Unusable mesh or height
 * data leaves the proxy without a shape and logs a warning.
 */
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

} // namespace

// buildShape does not clear the flag, so a collider rebuilt again and again with bad data logs
// once, even if the reason changes.
void BulletWorld::warnOnce(ColliderProxy& p, const std::string& why) {
    if (p.warned) return;
    p.warned = true;
    log::warning("collider on \"" + p.collider->object().world().pathOf(p.collider->object()) + "\" " + why +
                 ": it collides with nothing");
}

void BulletWorld::buildShape(ColliderProxy& p) {
    // The shape goes first because it may point into the mesh and arrays cleared after it.
    p.shape.reset();
    p.mesh.reset();
    p.vertices.clear();
    p.indices.clear();
    p.heights.clear();
    Collider& c = *p.collider;
    const Vec3 s = absScale(c.transform());
    Vec3 shift = scale(s, c.center());
    switch (c.shape()) {
    case Collider::Shape::Box: {
        // Bullet takes half extents: size 2 at scale 3 gives 3. A flat side is raised to
        // kMinExtent, so the box keeps some thickness.
        Vec3 half = scale(static_cast<BoxCollider&>(c).size(), s) * 0.5f;
        p.shape = std::make_unique<btBoxShape>(btVector3(std::max(std::fabs(half.x), kMinExtent),
                                                         std::max(std::fabs(half.y), kMinExtent),
                                                         std::max(std::fabs(half.z), kMinExtent)));
        break;
    }
    case Collider::Shape::Sphere: {
        // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 3, 2)
        // gives 1.5.
        float r = std::fabs(static_cast<SphereCollider&>(c).radius()) * std::max({s.x, s.y, s.z});
        p.shape = std::make_unique<btSphereShape>(std::max(r, kMinExtent));
        break;
    }
    case Collider::Shape::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        const int axis = std::clamp(cap.direction(), 0, 2);
        const float along = (&s.x)[axis];
        // The radius follows the larger scale of the two axes across the capsule, the height only
        // the one along it.
        const float across = std::max((&s.x)[(axis + 1) % 3], (&s.x)[(axis + 2) % 3]);
        const float r = std::max(std::fabs(cap.radius()) * across, kMinExtent);
        // The collider's height includes the round caps, while Bullet wants the straight part
        // between them. Height 2 with radius 0.5 leaves 1; a height below twice the radius leaves
        // 0, which is a sphere.
        const float straight = std::max(std::fabs(cap.height()) * along - 2 * r, 0.0f);
        if (axis == 0)
            p.shape = std::make_unique<btCapsuleShapeX>(r, straight);
        else if (axis == 1)
            p.shape = std::make_unique<btCapsuleShape>(r, straight);
        else
            p.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
        break;
    }
    case Collider::Shape::Mesh: {
        auto& m = static_cast<MeshCollider&>(c);
        const auto& verts = m.vertices();
        const auto& tris = m.triangles();
        // An empty list is a normal state, so it gives no shape and no warning.
        if (tris.empty()) break; // no mesh yet
        if (tris.size() % 3 != 0) {
            warnOnce(p, "has a triangle list whose length is not a multiple of 3");
            break;
        }
        // Bullet reads vertices through these indices without checking them, so a bad one must be
        // caught before the shape is built.
        for (int i : tris)
            if (i < 0 || std::size_t(i) >= verts.size()) {
                warnOnce(p, "has a triangle index out of range");
                return;
            }
        for (Vec3 v : verts) {
            Vec3 w = scale(v, s);
            p.vertices.insert(p.vertices.end(), {w.x, w.y, w.z});
        }
        p.indices = tris;
        btIndexedMesh part;
        part.m_numTriangles = int(tris.size() / 3);
        // Bullet keeps these pointers and copies nothing, hence the proxy's own arrays rather than
        // the collider's.
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(p.indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = int(verts.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(p.vertices.data());
        part.m_vertexStride = 3 * sizeof(btScalar);
        p.mesh = std::make_unique<btTriangleIndexVertexArray>();
        p.mesh->addIndexedMesh(part, PHY_INTEGER);
        p.shape = std::make_unique<btBvhTriangleMeshShape>(p.mesh.get(), true);
        break;
    }
    case Collider::Shape::Terrain: {
        auto& t = static_cast<TerrainCollider&>(c);
        const int nx = t.samplesX(), nz = t.samplesZ();
        if (t.heights().empty()) break; // no heights yet
        // A grid of 3 x 4 samples needs exactly 12 heights. Fewer than 2 along a side would leave
        // no cell, and a division by zero in the spacing below.
        if (nx < 2 || nz < 2 || t.heights().size() != std::size_t(nx) * std::size_t(nz)) {
            warnOnce(p, "needs at least 2 x 2 height samples and exactly samplesX x samplesZ heights");
            break;
        }
        const Vec3 size = scale(t.size(), s);
        p.heights.reserve(t.heights().size());
        // Heights are scaled here, so the bounds are in final units and the shape's own vertical
        // scaling stays 1.
        for (float h : t.heights()) p.heights.push_back(h * size.y);
        auto [lo, hi] = std::minmax_element(p.heights.begin(), p.heights.end());
        // The middle of these bounds becomes the shape's origin: heights 0 to 4 put it at 2, which
        // the shift below adds back.
        const float minH = *lo, maxH = *hi;
        auto hf = std::make_unique<btHeightfieldTerrainShape>(nx, nz, p.heights.data(), minH, maxH, 1, false);
        // Samples sit on the cell corners, so n of them span n - 1 cells: a width of 10 with 5
        // samples spaces them 2.5 apart.
        hf->setLocalScaling(btVector3(std::max(std::fabs(size.x), kMinExtent) / float(nx - 1), 1,
                                      std::max(std::fabs(size.z), kMinExtent) / float(nz - 1)));
        p.shape = std::move(hf);
        // Bullet centres a heightfield on its bounds; ours starts at the object's origin.
        shift += Vec3{std::fabs(size.x) * 0.5f, (minH + maxH) * 0.5f, std::fabs(size.z) * 0.5f};
        break;
    }
    }
    // The offset never rotates; a capsule's direction is already settled by the choice of shape
    // class.
    p.offset = btTransform(btQuaternion::getIdentity(), toBt(shift));
}

} // namespace engine
