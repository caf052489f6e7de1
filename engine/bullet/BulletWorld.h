#pragma once
// The Bullet physics world behind makeBulletPhysics, shared by its sources: shapes
// (BulletShapes.cpp), the world and its bodies (BulletWorld.cpp), contacts (BulletContacts.cpp)
// and rays (BulletRays.cpp). Only engine/bullet includes it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/bullet/WakeIndex.h"
#include "engine/core/DeterministicMath.h"
#include "engine/core/KeptBlocks.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

static_assert(sizeof(btScalar) == sizeof(float), "the engine expects Bullet in single precision");

namespace engine {

class MeshCollider;
class TerrainCollider;
class Transform;

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform toBt(Vec3 p, Quat q) {
    return btTransform(toBt(q), toBt(p));
}

namespace bullet {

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

// Bullet's tree broadphase, but a short segment (a shot's step, the sweep of a fast body over
// one step) walks the trees by its bounding box: the box test per node is far cheaper than the
// ray's slabs and prunes as well while the box is small. Each leaf still gets the ray's own test,
// in the same depth-first order, so every query is offered exactly the leaves it was before.
struct Broadphase final : btDbvtBroadphase {
    Broadphase() { stack.reserve(128); }
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    std::vector<const btDbvtNode*> stack;
};

// Bullet's world, but a body leaves its list of moving bodies from the place it holds there
// (kept in its third user index) instead of after a search of the whole list: the same swap
// with the last, so the list's order is Bullet's own, without a volley's removals costing the
// square of its size. A body added some other way is searched for as Bullet does.
struct DynamicsWorld final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    const btAlignedObjectArray<btRigidBody*>& movingBodies() const { return m_nonStaticRigidBodies; }
};

struct BodyProxy;

// Proxies come from kept blocks, so those of a volley lie side by side in the order the step
// walks them, rather than each among its object's other parts.
struct KeptProxy : PhysicsProxy {
    static void* operator new(std::size_t size) { return blocks::take(size); }
    static void operator delete(void* block) { blocks::give(block); }
};

struct ColliderProxy final : KeptProxy {
    const void* owner = nullptr;
    Collider* collider = nullptr;
    const Transform* transform = nullptr; // the collider's, read by every step
    std::uint32_t id = 0;
    std::size_t index = 0;                   // in colliders_
    std::unique_ptr<btCollisionShape> shape; // none when the collider's data makes no shape
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::vector<float> heights;
    btTransform offset = btTransform::getIdentity(); // object frame to shape frame
    BodyProxy* body = nullptr;                       // part of this body's shape
    BodyProxy* follows = nullptr;                    // a shape of its own that moves with this body
    std::unique_ptr<btCollisionObject> object;       // a shape of its own
    std::size_t standaloneIndex = 0;
    Vec3 lastPos;
    Quat lastRot;
    bool moved = false; // a static shape moved this step
    bool warned = false;
    // Back to a new proxy's state, its lists keeping their storage (BulletWorld reuses proxies).
    void reuse() {
        shape.reset();
        mesh.reset();
        object.reset();
        vertices.clear();
        indices.clear();
        heights.clear();
        offset = btTransform::getIdentity();
        body = follows = nullptr;
        standaloneIndex = 0;
        moved = warned = false;
    }
};

struct BodyProxy final : KeptProxy {
    const void* owner = nullptr;
    RigidBody* body = nullptr;
    Transform* transform = nullptr; // the body's: every step reads and writes it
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
    // As ColliderProxy::reuse.
    void reuse() {
        rb.reset();
        compound.reset();
        parts.clear();
        followers.clear();
        usesCompound = dirty = inWorld = false;
    }
};

// Bullet's damping scales the speed by (1 - d)^dt each step; drag divides it by 1 + drag·dt.
inline float dampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.0f - engine::dmath::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

inline BodyProxy* ownerBodyOf(const ColliderProxy* p) {
    return p->body ? p->body : p->follows;
}

inline std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

} // namespace bullet

class BulletWorld final : public PhysicsWorld {
public:
    BulletWorld();
    ~BulletWorld() override;

    void step(float dt) override;
    void deliverContacts(World& world) override;
    Vec3 gravity() const override { return gravity_; }
    void setGravity(Vec3 g) override;
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) override;
    bool sightLine(Vec3 from, Vec3 to, RaycastHit& hit) override;

    void addBody(RigidBody& body) override;
    void removeBody(RigidBody& body) override;
    void bodyChanged(RigidBody& body) override;
    void setVelocity(RigidBody& body, Vec3 linear, Vec3 angular) override;
    void addForce(RigidBody& body, Vec3 force, ForceMode mode) override;
    void addCollider(Collider& collider) override;
    void removeCollider(Collider& collider) override;
    void colliderChanged(Collider& collider) override;
    void reserve(std::size_t bodies, std::size_t colliders) override;

private:
    using BodyProxy = bullet::BodyProxy;
    using ColliderProxy = bullet::ColliderProxy;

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

    BodyProxy* proxyOf(const RigidBody& body) const;
    ColliderProxy* proxyOf(const Collider& collider) const;
    static ColliderProxy* resolve(const btCollisionObject* o, int part);

    // Shapes (BulletShapes.cpp).
    void warnOnce(ColliderProxy& p, const std::string& why);
    void buildShape(ColliderProxy& p);
    // False when the triangles name a vertex that is not there.
    bool buildMeshShape(ColliderProxy& p, const MeshCollider& m, Vec3 s);
    // `shift` gains the heightfield's own centring.
    void buildTerrainShape(ColliderProxy& p, const TerrainCollider& t, Vec3 s, Vec3& shift);

    // The world (BulletWorld.cpp).
    void attach(ColliderProxy& p);
    void detach(ColliderProxy& p);
    void markDirty(BodyProxy& b);
    void flush();
    void applyDamping(BodyProxy& b);
    void rebuild(BodyProxy& b);
    void pushPoses();
    void wakeTouching(const btCollisionObject* o);
    void pullPoses();

    // Contacts (BulletContacts.cpp).
    void findTouches();

    // Rays (BulletRays.cpp): the hit of a finished query, as the engine reports it.
    bool report(const btCollisionWorld::ClosestRayResultCallback& cb, int childIndex, Vec3 origin, Vec3 dir,
                float distance, RaycastHit& hit) const;
    static void deliverSide(World& world, const Ref<Collider>& collider, const Ref<RigidBody>& body,
                            const Contact& contact);

    // Bullet's own objects first: everything below points into them.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    bullet::Broadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    bullet::DynamicsWorld world_;
    bullet::WakeIndex wakeIndex_;

    Vec3 gravity_{0, -9.81f, 0};
    float dt_ = 0.02f;
    std::uint32_t nextId_ = 1;
    std::vector<std::unique_ptr<BodyProxy>> bodies_;
    std::vector<std::unique_ptr<ColliderProxy>> colliders_;
    // Proxies of removed bodies and colliders, for the next ones (spawns reach no heap), and
    // lists reused by adding and removing bodies.
    std::vector<std::unique_ptr<BodyProxy>> spareBodies_;
    std::vector<std::unique_ptr<ColliderProxy>> spareColliders_;
    std::vector<Collider*> foundColliders_;
    std::vector<ColliderProxy*> leftColliders_;
    std::vector<ColliderProxy*> standalone_;
    std::vector<BodyProxy*> dirty_;
    std::vector<std::unique_ptr<btCollisionShape>> retired_;
    std::vector<Touch> touches_;
    std::vector<std::uint64_t> touching_; // sorted pair keys touching after the last step
    std::vector<Event> events_, delivering_;
};

} // namespace engine
