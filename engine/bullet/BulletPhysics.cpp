#include "engine/bullet/BulletPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

static_assert(sizeof(btScalar) == sizeof(float), "the engine expects Bullet in single precision");

namespace engine {
namespace {

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

// Broadphase groups. Static things never pair with static or kinematic ones; triggers never
// pair with triggers.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupTrigger = btBroadphaseProxy::SensorTrigger;
constexpr int kAll = btBroadphaseProxy::AllFilter;
constexpr int kNotFixed = kAll ^ (kGroupStatic | kGroupKinematic);

// Two colliders touch while a contact point between them is at most this far apart. Bullet
// keeps points up to 2 cm apart, and its speculative points for fast bodies much further.
constexpr float kTouchDistance = 0.01f;
constexpr float kMinExtent = 1e-4f;

constexpr int kTagBody = 1;
constexpr int kTagCollider = 2;

// Bullet's damping scales the speed by (1 - d)^dt each step; drag divides it by 1 + drag·dt.
float dampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

Vec3 absScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

struct BodyProxy;

struct ColliderProxy final : PhysicsProxy {
    const void* owner = nullptr;
    Collider* collider = nullptr;
    std::uint32_t id = 0;
    std::size_t index = 0;              // in colliders_
    std::unique_ptr<btCollisionShape> shape; // none when the collider's data makes no shape
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::vector<float> heights;
    btTransform offset = btTransform::getIdentity(); // object frame to shape frame
    BodyProxy* body = nullptr;          // part of this body's shape
    BodyProxy* follows = nullptr;       // a shape of its own that moves with this body
    std::unique_ptr<btCollisionObject> object; // a shape of its own
    std::size_t standaloneIndex = 0;
    Vec3 lastPos;
    Quat lastRot;
    bool moved = false; // a static shape moved this step
    bool warned = false;
};

struct BodyProxy final : PhysicsProxy {
    const void* owner = nullptr;
    RigidBody* body = nullptr;
    std::size_t index = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound; // when the shape is more than one plain part
    btCompoundShape empty{true, 0};            // when it has no parts
    std::vector<ColliderProxy*> parts;         // in compound child order
    std::vector<ColliderProxy*> followers;
    bool usesCompound = false;
    bool dirty = false;
    bool inWorld = false;
    Vec3 lastPos;
    Quat lastRot;
};

BodyProxy* ownerBodyOf(const ColliderProxy* p) { return p->body ? p->body : p->follows; }

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

template <class T>
void swapRemove(std::vector<T*>& v, T* item, std::size_t T::*index) {
    std::size_t i = item->*index;
    v[i] = v.back();
    v[i]->*index = i;
    v.pop_back();
}

class BulletPhysics final : public PhysicsWorld {
public:
    BulletPhysics()
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity(toBt(gravity_));
        // Static shapes only move when we move them, and then we update them ourselves.
        world_.setForceUpdateAllAabbs(false);
    }

    ~BulletPhysics() override {
        for (auto& b : bodies_) {
            if (b->inWorld) world_.removeRigidBody(b->rb.get());
            b->body->setPhysicsProxy(nullptr);
        }
        for (auto& c : colliders_) {
            if (c->object) world_.removeCollisionObject(c->object.get());
            c->collider->setPhysicsProxy(nullptr);
        }
        // Bodies hold shapes of colliders: bodies go first.
        bodies_.clear();
        colliders_.clear();
    }

    // --- Stepping ---------------------------------------------------------------------

    void step(float dt) override {
        if (dt <= 0) return;
        if (dt != dt_) {
            dt_ = dt;
            for (auto& b : bodies_) applyDamping(*b);
        }
        flush();
        pushPoses();
        world_.stepSimulation(dt, 0);
        pullPoses();
        findTouches();
    }

    void deliverContacts(World& world) override {
        delivering_.swap(events_);
        events_.clear();
        for (std::size_t i = 0; i < delivering_.size(); ++i) {
            const Event& e = delivering_[i];
            deliverSide(world, e.a, e.bodyA, Contact{e.a, e.b, e.bodyB, e.pointOnB, e.normalOnB, e.trigger});
            deliverSide(world, e.b, e.bodyB, Contact{e.b, e.a, e.bodyA, e.pointOnA, -e.normalOnB, e.trigger});
        }
        delivering_.clear();
    }

    Vec3 gravity() const override { return gravity_; }

    void setGravity(Vec3 g) override {
        gravity_ = g;
        world_.setGravity(toBt(g));
        // Bullet only tells awake bodies; every body with gravity on follows the new vector.
        for (auto& b : bodies_) {
            if (b->body->isKinematic() || !b->body->useGravity()) continue;
            b->rb->setGravity(toBt(g));
            b->rb->activate(true);
        }
    }

    // --- Rays -------------------------------------------------------------------------

    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) override {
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
        cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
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

    // --- Bodies -----------------------------------------------------------------------

    void addBody(RigidBody& body) override {
        if (proxyOf(body)) return;
        auto owned = std::make_unique<BodyProxy>();
        BodyProxy& b = *owned;
        b.owner = this;
        b.body = &body;
        b.index = bodies_.size();
        btRigidBody::btRigidBodyConstructionInfo info(body.mass(), nullptr, &b.empty, btVector3(1, 1, 1));
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(&b);
        b.rb->setUserIndex(kTagBody);
        b.rb->setSleepingThresholds(0.1f, 0.1f);
        b.lastPos = body.transform().position();
        b.lastRot = body.transform().rotation();
        const btTransform pose = toBt(b.lastPos, b.lastRot);
        b.rb->setWorldTransform(pose);
        b.rb->setInterpolationWorldTransform(pose);
        b.rb->setLinearVelocity(toBt(body.velocity()));
        b.rb->setAngularVelocity(toBt(body.angularVelocity()));
        bodies_.push_back(std::move(owned));
        body.setPhysicsProxy(&b);

        // Colliders already in place below it now move with it.
        std::vector<Collider*> found;
        body.object().getComponentsInChildren<Collider>(found, true);
        for (Collider* c : found)
            if (ColliderProxy* p = proxyOf(*c); p && c->attachedBody() == &body) {
                detach(*p);
                attach(*p);
            }
        rebuild(b);
    }

    void removeBody(RigidBody& body) override {
        BodyProxy* b = proxyOf(body);
        if (!b) return;
        if (b->inWorld) {
            wakeTouching(b->rb.get());
            world_.removeRigidBody(b->rb.get());
        }
        b->inWorld = false;
        body.setPhysicsProxy(nullptr);
        // Its colliders become static, or join a body further up; those being destroyed
        // with it wait for their own removal.
        std::vector<ColliderProxy*> left = b->parts;
        left.insert(left.end(), b->followers.begin(), b->followers.end());
        for (ColliderProxy* p : left) {
            detach(*p);
            if (!p->collider->object().destroyed()) attach(*p);
        }
        std::erase(dirty_, b);
        std::size_t i = b->index;
        std::swap(bodies_[i], bodies_.back());
        bodies_[i]->index = i;
        bodies_.pop_back();
    }

    void bodyChanged(RigidBody& body) override {
        if (BodyProxy* b = proxyOf(body)) rebuild(*b);
    }

    void setVelocity(RigidBody& body, Vec3 linear, Vec3 angular) override {
        BodyProxy* b = proxyOf(body);
        if (!b) return;
        b->rb->setLinearVelocity(toBt(linear));
        b->rb->setAngularVelocity(toBt(angular));
        if (!body.isKinematic()) b->rb->activate(true);
    }

    void addForce(RigidBody& body, Vec3 force, ForceMode mode) override {
        BodyProxy* b = proxyOf(body);
        if (!b || body.isKinematic()) return;
        btRigidBody& rb = *b->rb;
        const btVector3 f = toBt(force);
        switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        case ForceMode::Acceleration: rb.applyCentralForce(f * body.mass()); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f); break;
        }
        rb.activate(true);
        if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
            body.storeVelocity(fromBt(rb.getLinearVelocity()), body.angularVelocity());
    }

    // --- Colliders --------------------------------------------------------------------

    void addCollider(Collider& collider) override {
        if (proxyOf(collider)) return;
        auto owned = std::make_unique<ColliderProxy>();
        ColliderProxy& p = *owned;
        p.owner = this;
        p.collider = &collider;
        p.id = nextId_++;
        p.index = colliders_.size();
        colliders_.push_back(std::move(owned));
        collider.setPhysicsProxy(&p);
        buildShape(p);
        attach(p);
    }

    void removeCollider(Collider& collider) override {
        ColliderProxy* p = proxyOf(collider);
        if (!p) return;
        const bool wasPart = p->body != nullptr;
        detach(*p);
        // A body's shape may still point at a part until the body is rebuilt.
        if (wasPart && p->shape) retired_.push_back(std::move(p->shape));
        collider.setPhysicsProxy(nullptr);
        std::size_t i = p->index;
        std::swap(colliders_[i], colliders_.back());
        colliders_[i]->index = i;
        colliders_.pop_back();
    }

    void colliderChanged(Collider& collider) override {
        ColliderProxy* p = proxyOf(collider);
        if (!p) return;
        const bool wasPart = p->body != nullptr;
        detach(*p);
        if (wasPart && p->shape) retired_.push_back(std::move(p->shape));
        buildShape(*p);
        attach(*p);
    }

private:
    // A touching pair, by the manifold point that stands for it.
    struct Touch {
        std::uint64_t key;
        float distance;
        int manifold;
        int point;
    };
    struct Event {
        Ref<Collider> a, b;
        Ref<RigidBody> bodyA, bodyB;
        Vec3 pointOnA, pointOnB, normalOnB;
        bool trigger;
    };

    // Closest hit, and which part of a compound it was.
    struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
        RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
        int childIndex = -1;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };

    BodyProxy* proxyOf(const RigidBody& body) const {
        auto* b = dynamic_cast<BodyProxy*>(body.physicsProxy());
        return b && b->owner == this ? b : nullptr;
    }
    ColliderProxy* proxyOf(const Collider& collider) const {
        auto* p = dynamic_cast<ColliderProxy*>(collider.physicsProxy());
        return p && p->owner == this ? p : nullptr;
    }

    // The collider behind a collision object and, for a compound, the index of its part.
    static ColliderProxy* resolve(const btCollisionObject* o, int part) {
        if (!o) return nullptr;
        if (o->getUserIndex() == kTagCollider) return static_cast<ColliderProxy*>(o->getUserPointer());
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        if (b->parts.empty()) return nullptr;
        if (!b->usesCompound) return b->parts[0];
        return part >= 0 && std::size_t(part) < b->parts.size() ? b->parts[std::size_t(part)] : nullptr;
    }

    void warnOnce(ColliderProxy& p, const std::string& why) {
        if (p.warned) return;
        p.warned = true;
        log::warning("collider on \"" + p.collider->object().world().pathOf(p.collider->object()) + "\" " + why +
                     ": it collides with nothing");
    }

    void buildShape(ColliderProxy& p) {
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
            Vec3 half = scale(static_cast<BoxCollider&>(c).size(), s) * 0.5f;
            p.shape = std::make_unique<btBoxShape>(btVector3(std::max(std::fabs(half.x), kMinExtent),
                                                             std::max(std::fabs(half.y), kMinExtent),
                                                             std::max(std::fabs(half.z), kMinExtent)));
            break;
        }
        case Collider::Shape::Sphere: {
            float r = std::fabs(static_cast<SphereCollider&>(c).radius()) * std::max({s.x, s.y, s.z});
            p.shape = std::make_unique<btSphereShape>(std::max(r, kMinExtent));
            break;
        }
        case Collider::Shape::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            const int axis = std::clamp(cap.direction(), 0, 2);
            const float along = (&s.x)[axis];
            const float across = std::max((&s.x)[(axis + 1) % 3], (&s.x)[(axis + 2) % 3]);
            const float r = std::max(std::fabs(cap.radius()) * across, kMinExtent);
            const float straight = std::max(std::fabs(cap.height()) * along - 2 * r, 0.0f);
            if (axis == 0) p.shape = std::make_unique<btCapsuleShapeX>(r, straight);
            else if (axis == 1) p.shape = std::make_unique<btCapsuleShape>(r, straight);
            else p.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
            break;
        }
        case Collider::Shape::Mesh: {
            auto& m = static_cast<MeshCollider&>(c);
            const auto& verts = m.vertices();
            const auto& tris = m.triangles();
            if (tris.empty()) break; // no mesh yet
            if (tris.size() % 3 != 0) {
                warnOnce(p, "has a triangle list whose length is not a multiple of 3");
                break;
            }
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
            if (nx < 2 || nz < 2 || t.heights().size() != std::size_t(nx) * std::size_t(nz)) {
                warnOnce(p, "needs at least 2 x 2 height samples and exactly samplesX x samplesZ heights");
                break;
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
            break;
        }
        }
        p.offset = btTransform(btQuaternion::getIdentity(), toBt(shift));
    }

    // Places a registered collider: into the shape of the body it moves with, or on its own.
    void attach(ColliderProxy& p) {
        RigidBody* owner = p.collider->attachedBody();
        BodyProxy* b = owner ? proxyOf(*owner) : nullptr;
        if (!p.shape) return;
        if (b && p.collider->isConvex() && !p.collider->isTrigger()) {
            p.body = b;
            b->parts.push_back(&p);
            markDirty(*b);
            return;
        }
        p.follows = b;
        if (b) b->followers.push_back(&p);
        p.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *p.object;
        o.setCollisionShape(p.shape.get());
        o.setUserPointer(&p);
        o.setUserIndex(kTagCollider);
        int flags = o.getCollisionFlags();
        if (p.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        o.setCollisionFlags(flags);
        p.lastPos = p.collider->transform().position();
        p.lastRot = p.collider->transform().rotation();
        o.setWorldTransform(toBt(p.lastPos, p.lastRot) * p.offset);
        int group, mask;
        if (p.collider->isTrigger()) {
            group = kGroupTrigger;
            mask = b ? kAll ^ kGroupTrigger : kAll ^ (kGroupTrigger | kGroupStatic);
        } else {
            group = b ? kGroupKinematic : kGroupStatic;
            mask = kNotFixed;
        }
        world_.addCollisionObject(&o, group, mask);
        // Static shapes sleep so resting bodies can too; those riding on a body stay awake.
        o.forceActivationState(b ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        p.standaloneIndex = standalone_.size();
        standalone_.push_back(&p);
    }

    void detach(ColliderProxy& p) {
        if (p.body) {
            std::erase(p.body->parts, &p);
            markDirty(*p.body);
            p.body = nullptr;
        }
        if (p.object) {
            wakeTouching(p.object.get());
            world_.removeCollisionObject(p.object.get());
            swapRemove(standalone_, &p, &ColliderProxy::standaloneIndex);
            p.object.reset();
        }
        if (p.follows) {
            std::erase(p.follows->followers, &p);
            p.follows = nullptr;
        }
    }

    void markDirty(BodyProxy& b) {
        if (b.dirty) return;
        b.dirty = true;
        dirty_.push_back(&b);
    }

    void flush() {
        // Index loop: nothing here adds to the list, but keep it safe if a rebuild ever does.
        for (std::size_t i = 0; i < dirty_.size(); ++i)
            if (dirty_[i]->dirty) rebuild(*dirty_[i]);
        dirty_.clear();
        retired_.clear();
    }

    void applyDamping(BodyProxy& b) {
        b.rb->setDamping(dampingFor(b.body->drag(), dt_), dampingFor(b.body->angularDrag(), dt_));
    }

    // Sets a body's shape, mass and flags from its component and parts, and (re)enters it.
    void rebuild(BodyProxy& b) {
        b.dirty = false;
        btRigidBody& rb = *b.rb;
        if (b.inWorld) {
            wakeTouching(&rb);
            world_.removeRigidBody(&rb);
        }
        b.inWorld = false;

        const RigidBody& body = *b.body;
        const btTransform bodyPose = toBt(body.transform().position(), body.transform().rotation());
        const btTransform toBody = bodyPose.inverse();
        std::unique_ptr<btCompoundShape> compound;
        btCollisionShape* shape = &b.empty;
        float inner = 0; // radius of a sphere that fits inside the smallest part
        for (std::size_t i = 0; i < b.parts.size(); ++i) {
            ColliderProxy& p = *b.parts[i];
            const Transform& t = p.collider->transform();
            const btTransform rel = toBody * toBt(t.position(), t.rotation()) * p.offset;
            btVector3 lo, hi;
            p.shape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 half = (hi - lo) * 0.5f;
            const float r = std::min({half.x(), half.y(), half.z()});
            inner = i == 0 ? r : std::min(inner, r);
            const bool plain = rel.getOrigin().length2() < 1e-12f &&
                               std::fabs(std::fabs(rel.getRotation().w()) - 1) < 1e-6f;
            if (b.parts.size() == 1 && plain) {
                shape = p.shape.get();
                break;
            }
            if (!compound) compound = std::make_unique<btCompoundShape>(true, int(b.parts.size()));
            compound->addChildShape(rel, p.shape.get());
            shape = compound.get();
        }
        rb.setCollisionShape(shape);
        b.usesCompound = compound != nullptr;
        b.compound = std::move(compound);

        rb.setFlags(body.useGravity() ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                      : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        int flags = rb.getCollisionFlags();
        const bool kinematic = body.isKinematic();
        if (kinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            rb.setCollisionFlags(flags);
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.setCcdMotionThreshold(0);
        } else {
            flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
            rb.setCollisionFlags(flags);
            btVector3 inertia(0, 0, 0);
            if (b.parts.empty()) inertia = btVector3(1, 1, 1) * (0.1f * body.mass()); // a ball of half a unit
            else shape->calculateLocalInertia(body.mass(), inertia);
            rb.setMassProps(body.mass(), inertia);
            // Fast small bodies sweep their path so thin walls stop them.
            rb.setCcdMotionThreshold(b.parts.empty() ? 0 : inner);
            rb.setCcdSweptSphereRadius(inner);
        }
        rb.updateInertiaTensor();
        applyDamping(b);
        // Entering the world gives a body the world's gravity unless it opted out.
        if (!body.useGravity()) rb.setGravity(btVector3(0, 0, 0));
        if (kinematic) {
            world_.addRigidBody(&rb, kGroupKinematic, kNotFixed);
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            world_.addRigidBody(&rb, kGroupDynamic, kAll);
            rb.forceActivationState(ACTIVE_TAG);
            rb.activate(true);
        }
        b.inWorld = true;
    }

    // Objects moved since the last step carry their bodies and colliders with them.
    void pushPoses() {
        for (auto& owned : bodies_) {
            BodyProxy& b = *owned;
            const Transform& t = b.body->transform();
            const Vec3 p = t.position();
            const Quat q = t.rotation();
            if (p.exactlyEquals(b.lastPos) && q == b.lastRot) continue;
            b.lastPos = p;
            b.lastRot = q;
            const btTransform pose = toBt(p, q);
            b.rb->setWorldTransform(pose);
            // A kinematic body keeps its previous pose so Bullet derives its velocity from the move.
            if (!b.body->isKinematic()) {
                b.rb->setInterpolationWorldTransform(pose);
                b.rb->activate(true);
            }
        }
        bool staticMoved = false;
        for (ColliderProxy* c : standalone_) {
            const Transform& t = c->collider->transform();
            const Vec3 p = t.position();
            const Quat q = t.rotation();
            if (p.exactlyEquals(c->lastPos) && q == c->lastRot) continue;
            c->lastPos = p;
            c->lastRot = q;
            // Bodies resting where it was must not sleep on in mid-air.
            if (!c->follows) wakeTouching(c->object.get());
            c->object->setWorldTransform(toBt(p, q) * c->offset);
            // Shapes riding on a body are awake and get their bounds updated in the step.
            if (c->follows) continue;
            world_.updateSingleAabb(c->object.get());
            c->moved = true;
            staticMoved = true;
        }
        if (!staticMoved) return;
        // ... nor those it has moved into.
        for (ColliderProxy* c : standalone_) {
            if (c->moved) wakeTouching(c->object.get());
            c->moved = false;
        }
    }


    // Wakes the bodies touching something about to leave or change, so none rests on nothing.
    // By bounding boxes over our own bodies, not the contact manifolds: while several objects
    // go in one flush, a manifold can still name a body that has just been freed.
    void wakeTouching(const btCollisionObject* o) {
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        const btVector3 margin(0.05f, 0.05f, 0.05f);
        lo -= margin;
        hi += margin;
        for (auto& owned : bodies_) {
            btRigidBody* rb = owned->rb.get();
            if (!owned->inWorld || rb == o || rb->isStaticOrKinematicObject()) continue;
            btVector3 blo, bhi;
            rb->getAabb(blo, bhi);
            if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) rb->activate(true);
        }
    }

    void pullPoses() {
        for (auto& owned : bodies_) {
            BodyProxy& b = *owned;
            RigidBody& body = *b.body;
            if (body.isKinematic()) {
                body.storeVelocity(fromBt(b.rb->getLinearVelocity()), fromBt(b.rb->getAngularVelocity()));
                continue;
            }
            if (!b.rb->isActive()) {
                if (!body.velocity().exactlyEquals({}) || !body.angularVelocity().exactlyEquals({}))
                    body.storeVelocity({}, {});
                continue;
            }
            const btTransform& pose = b.rb->getWorldTransform();
            Transform& t = body.transform();
            t.setPosition(fromBt(pose.getOrigin()));
            t.setRotation(fromBt(pose.getRotation()));
            // What the transform holds after its own rounding, so an untouched object reads as unmoved.
            b.lastPos = t.position();
            b.lastRot = t.rotation();
            body.storeVelocity(fromBt(b.rb->getLinearVelocity()), fromBt(b.rb->getAngularVelocity()));
        }
    }

    // Pairs touching now that did not touch after the previous step become contact events.
    void findTouches() {
        touches_.clear();
        const int manifolds = dispatcher_.getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            const btPersistentManifold* man = dispatcher_.getManifoldByIndexInternal(m);
            const int points = man->getNumContacts();
            std::uint64_t lastKey = 0;
            for (int i = 0; i < points; ++i) {
                const btManifoldPoint& pt = man->getContactPoint(i);
                if (pt.getDistance() > kTouchDistance) continue;
                const ColliderProxy* a = resolve(man->getBody0(), pt.m_index0);
                const ColliderProxy* b = resolve(man->getBody1(), pt.m_index1);
                if (!a || !b || a == b) continue;
                const BodyProxy* ba = ownerBodyOf(a);
                if (ba && ba == ownerBodyOf(b)) continue; // a body's own parts
                const std::uint64_t key = pairKey(a->id, b->id);
                // Points of one manifold mostly name the same pair: keep the deepest.
                if (key == lastKey && touches_.back().distance <= pt.getDistance()) continue;
                if (key == lastKey) touches_.pop_back();
                touches_.push_back({key, pt.getDistance(), m, i});
                lastKey = key;
            }
        }
        // One touch a pair, the deepest point standing for it.
        std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
            return x.key != y.key ? x.key < y.key : x.distance < y.distance;
        });
        touches_.erase(std::unique(touches_.begin(), touches_.end(),
                                   [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                       touches_.end());
        std::size_t before = 0;
        for (const Touch& t : touches_) {
            while (before < touching_.size() && touching_[before] < t.key) ++before;
            if (before < touching_.size() && touching_[before] == t.key) continue;
            const btPersistentManifold* man = dispatcher_.getManifoldByIndexInternal(t.manifold);
            const btManifoldPoint& pt = man->getContactPoint(t.point);
            ColliderProxy* a = resolve(man->getBody0(), pt.m_index0);
            ColliderProxy* b = resolve(man->getBody1(), pt.m_index1);
            Vec3 onA = fromBt(pt.getPositionWorldOnA()), onB = fromBt(pt.getPositionWorldOnB());
            Vec3 normalOnB = fromBt(pt.m_normalWorldOnB);
            // The older collider first, so deliveries come in an order that does not depend
            // on Bullet's pairing.
            if (a->id > b->id) {
                std::swap(a, b);
                std::swap(onA, onB);
                normalOnB = -normalOnB;
            }
            BodyProxy* ba = ownerBodyOf(a);
            BodyProxy* bb = ownerBodyOf(b);
            events_.push_back(Event{a->collider, b->collider, ba ? ba->body : nullptr, bb ? bb->body : nullptr,
                                    onA, onB, normalOnB, a->collider->isTrigger() || b->collider->isTrigger()});
        }
        touching_.clear();
        for (const Touch& t : touches_) touching_.push_back(t.key);
    }

    static void deliverSide(World& world, const Ref<Collider>& collider, const Ref<RigidBody>& body,
                            const Contact& contact) {
        // Resolved at delivery: an object destroyed by an earlier handler hears nothing more.
        SceneObject* own = collider.objectRef().get();
        if (own) world.deliverContact(*own, contact);
        if (body.objectRef() == collider.objectRef()) return;
        if (SceneObject* carrier = body.objectRef().get()) world.deliverContact(*carrier, contact);
    }

    // Bullet's own objects first: everything below points into them.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;

    Vec3 gravity_{0, -9.81f, 0};
    float dt_ = 0.02f;
    std::uint32_t nextId_ = 1;
    std::vector<std::unique_ptr<BodyProxy>> bodies_;
    std::vector<std::unique_ptr<ColliderProxy>> colliders_;
    std::vector<ColliderProxy*> standalone_;
    std::vector<BodyProxy*> dirty_;
    std::vector<std::unique_ptr<btCollisionShape>> retired_;
    std::vector<Touch> touches_;
    std::vector<std::uint64_t> touching_; // sorted pair keys touching after the last step
    std::vector<Event> events_, delivering_;
};

} // namespace

std::unique_ptr<PhysicsWorld> makeBulletPhysics() { return std::make_unique<BulletPhysics>(); }

} // namespace engine
