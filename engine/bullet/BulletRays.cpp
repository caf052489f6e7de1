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

// Where a segment enters a sphere or a box from outside, as a fraction of its length, with
// the face's normal; none when it starts inside or misses. Closed forms: exact, and far
// cheaper than the iterative casts Bullet runs for every convex shape.
bool enterSphere(const btVector3& centre, btScalar radius, const btVector3& from, const btVector3& delta,
                 btScalar& fraction, btVector3& normal) {
    const btVector3 m = from - centre;
    const btScalar c = m.length2() - radius * radius;
    if (c < 0) return false; // inside: rays pass out unreported
    const btScalar aa = delta.length2(), bb = m.dot(delta);
    if (bb >= 0) return false; // heading away
    const btScalar disc = bb * bb - aa * c;
    if (disc < 0) return false;
    const btScalar t = (-bb - std::sqrt(disc)) / aa;
    if (t > 1) return false;
    fraction = t;
    normal = (m + delta * t).normalized();
    return true;
}

bool enterBox(const btTransform& pose, const btVector3& half, const btVector3& fromWorld,
              const btVector3& deltaWorld, btScalar& fraction, btVector3& normal) {
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 from = basis.transpose() * (fromWorld - pose.getOrigin());
    const btVector3 delta = basis.transpose() * deltaWorld;
    // Slabs: the last face plane crossed inwards is where the segment enters.
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar o = from[i], d = delta[i], h = half[i];
        if (std::fabs(d) < btScalar(1e-12)) {
            if (o < -h || o > h) return false;
            continue;
        }
        btScalar ta = (-h - o) / d, tb = (h - o) / d;
        btScalar s = -1;
        if (ta > tb) {
            std::swap(ta, tb);
            s = 1;
        }
        if (ta > enter) {
            enter = ta;
            axis = i;
            side = s;
        }
        exit = std::min(exit, tb);
    }
    // Entered before the start: it starts inside (a start on a face counts as outside).
    if (axis < 0 || enter > exit || enter < 0 || enter > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    fraction = enter;
    normal = basis * n;
    return true;
}

// A ray through the broadphase: spheres and boxes (also as parts of a body) by closed form,
// every other shape by Bullet's own test for one object.
struct RayQuery final : btBroadphaseRayCallback {
    RayQuery(const btVector3& from, const btVector3& to, bool hitTriggers)
        : result(from, to), from(from), to(to), delta(to - from) {
        btVector3 dir = delta.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(delta);
        result.m_collisionFilterGroup = kAll;
        result.m_collisionFilterMask = hitTriggers ? kAll : kAll ^ kGroupTrigger;
        // For the shapes left to Bullet: GJK finds the surface of rounded shapes exactly, the
        // default cast is a few mm off.
        result.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                         btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(o->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& pose = o->getWorldTransform();
        if (const auto* compound =
                shape->isCompound() ? static_cast<const btCompoundShape*>(shape) : nullptr) {
            bool simple = true;
            for (int i = 0; i < compound->getNumChildShapes() && simple; ++i)
                simple = closedForm(compound->getChildShape(i));
            if (simple) {
                for (int i = 0; i < compound->getNumChildShapes(); ++i)
                    test(o, compound->getChildShape(i), pose * compound->getChildTransform(i), i);
                return true;
            }
        } else if (closedForm(shape)) {
            test(o, shape, pose, -1);
            return true;
        }
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), o, shape, pose, result);
        return true;
    }

    static bool closedForm(const btCollisionShape* s) {
        return s->getShapeType() == SPHERE_SHAPE_PROXYTYPE || s->getShapeType() == BOX_SHAPE_PROXYTYPE;
    }

    void test(const btCollisionObject* o, const btCollisionShape* s, const btTransform& pose, int part) {
        btScalar f;
        btVector3 n;
        const bool entered =
            s->getShapeType() == SPHERE_SHAPE_PROXYTYPE
                ? enterSphere(pose.getOrigin(), static_cast<const btSphereShape*>(s)->getRadius(), from,
                              delta, f, n)
                : enterBox(pose, static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin(), from, delta,
                           f, n);
        if (!entered || f >= result.m_closestHitFraction) return;
        result.m_closestHitFraction = f;
        result.m_collisionObject = o;
        result.m_hitNormalWorld = n;
        result.m_hitPointWorld = from + delta * f;
        result.childIndex = part;
    }

    RayCallback result;
    btVector3 from, to, delta;
};

} // namespace

namespace bullet {

// Segments up to this long go by their box; a longer one's box would take in most of the world.
constexpr btScalar kShortSegment = 5;

void Broadphase::rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                         const btVector3& aabbMin, const btVector3& aabbMax) {
    if ((to - from).length2() > kShortSegment * kShortSegment)
        return btDbvtBroadphase::rayTest(from, to, callback, aabbMin, aabbMax);
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    lo += aabbMin;
    hi += aabbMax;
    // Wider than the box by far more than the leaf test's rounding, so no leaf it takes is cut off.
    const btScalar size = std::max({btFabs(lo.x()), btFabs(lo.y()), btFabs(lo.z()), btFabs(hi.x()),
                                    btFabs(hi.y()), btFabs(hi.z()), btScalar(1)});
    const btVector3 pad(size, size, size);
    const btDbvtVolume box = btDbvtVolume::FromMM(lo - pad * btScalar(1e-5), hi + pad * btScalar(1e-5));
    for (const btDbvt& set : m_sets) {
        if (!set.m_root) continue;
        stack.clear();
        stack.push_back(set.m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (!Intersect(node->volume, box)) continue;
            if (node->isinternal()) {
                // The second child first, as Bullet's own walk goes.
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
                continue;
            }
            const btVector3 bounds[2] = {node->volume.Mins() - aabbMax, node->volume.Maxs() - aabbMin};
            btScalar tmin = 1;
            if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0,
                           callback.m_lambda_max))
                callback.process(static_cast<const btBroadphaseProxy*>(node->data));
        }
    }
}

} // namespace bullet

bool BulletWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) {
    Vec3 dir = direction.normalized();
    if (dir.sqrLength() == 0 || !(maxDistance > 0) || colliders_.empty()) return false;
    flush();
    // An unlimited ray is cut to the space the colliders fill, so the hit fraction keeps
    // its precision; it starts where it enters that space.
    btVector3 lo, hi;
    broadphase_.getBroadphaseAabb(lo, hi);
    float t0 = 0, t1 = maxDistance;
    // A segment with both ends in that space (a shot's step) would come out of the cut as it
    // went in: the cut's box is a unit wider on every side, far beyond any rounding.
    const auto within = [&](Vec3 p) {
        return lo.x() <= p.x && p.x <= hi.x() && lo.y() <= p.y && p.y <= hi.y() && lo.z() <= p.z &&
               p.z <= hi.z();
    };
    if (!within(origin) || !within(origin + dir * maxDistance)) {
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
    }
    const btVector3 from = toBt(origin + dir * t0), to = toBt(origin + dir * t1);
    RayQuery q(from, to, hitTriggers);
    broadphase_.rayTest(q.from, q.to, q);
    const RayCallback& r = q.result;
    if (!report(r, r.childIndex, origin, dir, 0, hit)) return false;
    hit.distance = t0 + r.m_closestHitFraction * (t1 - t0);
    hit.point = origin + dir * hit.distance;
    return true;
}

bool BulletWorld::sightLine(Vec3 from, Vec3 to, RaycastHit& hit) {
    const Vec3 delta = to - from;
    const float length = delta.length();
    if (!(length > 0) || colliders_.empty()) return false;
    flush();
    const btVector3 a = toBt(from), b = toBt(to);
    RayQuery q(a, b, false);
    broadphase_.rayTest(q.from, q.to, q);
    const RayCallback& r = q.result;
    return report(r, r.childIndex, from, delta / length, r.m_closestHitFraction * length, hit);
}

bool BulletWorld::report(const btCollisionWorld::ClosestRayResultCallback& cb, int childIndex, Vec3 origin,
                         Vec3 dir, float distance, RaycastHit& hit) const {
    if (!cb.hasHit()) return false;
    ColliderProxy* p = resolve(cb.m_collisionObject, childIndex);
    if (!p) return false;
    hit.distance = distance;
    hit.point = origin + dir * distance;
    hit.normal = fromBt(cb.m_hitNormalWorld).normalized();
    hit.collider = p->collider;
    BodyProxy* b = ownerBodyOf(p);
    hit.body = b ? b->body : nullptr;
    return true;
}

} // namespace engine
