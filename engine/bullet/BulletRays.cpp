#include "engine/bullet/BulletWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine {

using namespace bullet;

namespace {

// Closest hit, and which part of a compound it was.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    int childIndex = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

} // namespace

bool BulletWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) {
    Vec3 dir = direction.normalized();
    if (dir.sqrLength() == 0 || !(maxDistance > 0) || colliders_.empty()) return false;
    flush();
    // An unlimited ray is cut to the space the colliders fill, so the hit fraction keeps
    // its precision; it starts where it enters that space.
    btVector3 lo, hi;
    broadphase_.getBroadphaseAabb(lo, hi);
    float t0 = 0, t1 = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        float o = (&origin.x)[axis], d = (&dir.x)[axis];
        float a = lo[axis] - 1, b = hi[axis] + 1;
        if (std::fabs(d) < 1e-12f) {
            if (o < a || o > b) return false;
            continue;
        }
        float ta = (a - o) / d, tb = (b - o) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    const btVector3 from = toBt(origin + dir * t0), to = toBt(origin + dir * t1);
    RayCallback cb(from, to);
    cb.m_collisionFilterGroup = kAll;
    cb.m_collisionFilterMask = hitTriggers ? kAll : kAll ^ kGroupTrigger;
    // GJK finds the surface of rounded shapes exactly; the default cast is a few mm off.
    cb.m_flags =
        btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world_.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    ColliderProxy* p = resolve(cb.m_collisionObject, cb.childIndex);
    if (!p) return false;
    hit.distance = t0 + cb.m_closestHitFraction * (t1 - t0);
    hit.point = origin + dir * hit.distance;
    hit.normal = fromBt(cb.m_hitNormalWorld).normalized();
    hit.collider = p->collider;
    BodyProxy* b = ownerBodyOf(p);
    hit.body = b ? b->body : nullptr;
    return true;
}

} // namespace engine
