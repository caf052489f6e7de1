#include "engine/bullet/BulletWorld.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/KeptBlocks.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace engine {

using namespace bullet;

namespace {

template <class T> void swapRemove(std::vector<T*>& v, T* item, std::size_t T::*index) {
    std::size_t i = item->*index;
    v[i] = v.back();
    v[i]->*index = i;
    v.pop_back();
}

} // namespace

namespace bullet {

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    body->setUserIndex3(m_nonStaticRigidBodies.size() > before ? before : -1);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    const int i = body->getUserIndex3(), last = m_nonStaticRigidBodies.size() - 1;
    if (i < 0 || i > last || m_nonStaticRigidBodies[i] != body) {
        btDiscreteDynamicsWorld::removeRigidBody(body);
        return;
    }
    m_nonStaticRigidBodies.swap(i, last);
    m_nonStaticRigidBodies.pop_back();
    if (i < last) m_nonStaticRigidBodies[i]->setUserIndex3(i);
    body->setUserIndex3(-1);
    btCollisionWorld::removeCollisionObject(body);
}

} // namespace bullet

namespace {
// A proxy kept from a removed body or collider, or a new one.
template <class Proxy> std::unique_ptr<Proxy> reuseOr(std::vector<std::unique_ptr<Proxy>>& spare) {
    if (spare.empty()) return std::make_unique<Proxy>();
    std::unique_ptr<Proxy> p = std::move(spare.back());
    spare.pop_back();
    return p;
}
} // namespace

BulletWorld::BulletWorld() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(toBt(gravity_));
    // Static shapes only move when we move them, and then we update them ourselves.
    world_.setForceUpdateAllAabbs(false);
    // Lists for a battle's spawns and contacts, made before its first frame.
    foundColliders_.reserve(32);
    leftColliders_.reserve(32);
    touches_.reserve(256);
    touching_.reserve(256);
    events_.reserve(256);
    delivering_.reserve(256);
}

BulletWorld::~BulletWorld() {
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

void BulletWorld::step(float dt) {
    if (dt <= 0) return;
    if (dt != dt_) {
        dt_ = dt;
        for (auto& b : bodies_) applyDamping(*b);
    }
    flush();
    wakeIndex_.invalidate();
    pushPoses();
    world_.stepSimulation(dt, 0);
    wakeIndex_.invalidate();
    pullPoses();
    findTouches();
}

void BulletWorld::setGravity(Vec3 g) {
    gravity_ = g;
    world_.setGravity(toBt(g));
    // Bullet only tells awake bodies; every body with gravity on follows the new vector.
    for (auto& b : bodies_) {
        if (b->body->isKinematic() || !b->body->useGravity()) continue;
        b->rb->setGravity(toBt(g));
        b->rb->activate(true);
    }
}

void BulletWorld::addBody(RigidBody& body) {
    if (proxyOf(body)) return;
    std::unique_ptr<BodyProxy> owned = reuseOr(spareBodies_);
    BodyProxy& b = *owned;
    b.owner = this;
    b.body = &body;
    b.transform = &body.transform();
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
    std::vector<Collider*>& found = foundColliders_;
    found.clear();
    body.object().getComponentsInChildren<Collider>(found, true);
    for (Collider* c : found)
        if (ColliderProxy* p = proxyOf(*c); p && c->attachedBody() == &body) {
            detach(*p);
            attach(*p);
        }
    // A body whose colliders come after it (as a copy's do) enters the world with them, once, at
    // the next step: entering now with no shape, it left and entered again when they came.
    if (b.parts.empty())
        markDirty(b);
    else
        rebuild(b);
}

void BulletWorld::removeBody(RigidBody& body) {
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
    std::vector<ColliderProxy*>& left = leftColliders_;
    left.assign(b->parts.begin(), b->parts.end());
    left.insert(left.end(), b->followers.begin(), b->followers.end());
    for (ColliderProxy* p : left) {
        detach(*p);
        if (!p->collider->object().destroyed()) attach(*p);
    }
    std::erase(dirty_, b);
    std::size_t i = b->index;
    std::swap(bodies_[i], bodies_.back());
    bodies_[i]->index = i;
    bodies_.back()->reuse();
    spareBodies_.push_back(std::move(bodies_.back()));
    bodies_.pop_back();
}

void BulletWorld::reserve(std::size_t bodies, std::size_t colliders) {
    while (spareBodies_.size() < bodies) {
        auto& b = spareBodies_.emplace_back(std::make_unique<BodyProxy>());
        b->parts.reserve(4);
        b->followers.reserve(4);
    }
    while (spareColliders_.size() < colliders) spareColliders_.push_back(std::make_unique<ColliderProxy>());
    spareBodies_.reserve(bodies_.size() + spareBodies_.size());
    spareColliders_.reserve(colliders_.size() + spareColliders_.size());
    bodies_.reserve(bodies_.size() + bodies);
    colliders_.reserve(colliders_.size() + colliders);
    standalone_.reserve(standalone_.size() + colliders);
    dirty_.reserve(bodies_.capacity());
    // Bullet's side of the same copies: what each one makes when it wakes, and the first
    // growth of the step's own lists (contacts, islands, the solver's rows).
    blocks::keep(sizeof(btRigidBody), bodies);
    blocks::keep(sizeof(btCollisionObject), colliders);
    for (std::size_t shape : {sizeof(btSphereShape), sizeof(btBoxShape), sizeof(btCapsuleShape)})
        blocks::keep(shape, colliders);
    blocks::keep(sizeof(btDbvtProxy), bodies + colliders);
    blocks::keep(sizeof(btDbvtNode), 2 * (bodies + colliders));
    blocks::keepGrowth(256, 32);
    blocks::keepGrowth(1 << 10, 4);
    blocks::keepGrowth(16 << 10, 2);
}

void BulletWorld::bodyChanged(RigidBody& body) {
    if (BodyProxy* b = proxyOf(body)) rebuild(*b);
}

void BulletWorld::setVelocity(RigidBody& body, Vec3 linear, Vec3 angular) {
    BodyProxy* b = proxyOf(body);
    if (!b) return;
    b->rb->setLinearVelocity(toBt(linear));
    b->rb->setAngularVelocity(toBt(angular));
    if (!body.isKinematic()) b->rb->activate(true);
}

void BulletWorld::addForce(RigidBody& body, Vec3 force, ForceMode mode) {
    BodyProxy* b = proxyOf(body);
    if (!b || body.isKinematic()) return;
    btRigidBody& rb = *b->rb;
    const btVector3 f = toBt(force);
    switch (mode) {
    case ForceMode::Force:
        rb.applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        rb.applyCentralForce(f * body.mass());
        break;
    case ForceMode::Impulse:
        rb.applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        rb.setLinearVelocity(rb.getLinearVelocity() + f);
        break;
    }
    rb.activate(true);
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
        body.storeVelocity(fromBt(rb.getLinearVelocity()), body.angularVelocity());
}

void BulletWorld::addCollider(Collider& collider) {
    if (proxyOf(collider)) return;
    std::unique_ptr<ColliderProxy> owned = reuseOr(spareColliders_);
    ColliderProxy& p = *owned;
    p.owner = this;
    p.collider = &collider;
    p.transform = &collider.transform();
    p.id = nextId_++;
    p.index = colliders_.size();
    colliders_.push_back(std::move(owned));
    collider.setPhysicsProxy(&p);
    buildShape(p);
    attach(p);
}

void BulletWorld::removeCollider(Collider& collider) {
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
    colliders_.back()->reuse();
    spareColliders_.push_back(std::move(colliders_.back()));
    colliders_.pop_back();
}

void BulletWorld::colliderChanged(Collider& collider) {
    ColliderProxy* p = proxyOf(collider);
    if (!p) return;
    const bool wasPart = p->body != nullptr;
    detach(*p);
    if (wasPart && p->shape) retired_.push_back(std::move(p->shape));
    buildShape(*p);
    attach(*p);
}

bullet::BodyProxy* BulletWorld::proxyOf(const RigidBody& body) const {
    auto* b = dynamic_cast<BodyProxy*>(body.physicsProxy());
    return b && b->owner == this ? b : nullptr;
}
bullet::ColliderProxy* BulletWorld::proxyOf(const Collider& collider) const {
    auto* p = dynamic_cast<ColliderProxy*>(collider.physicsProxy());
    return p && p->owner == this ? p : nullptr;
}

// The collider behind a collision object and, for a compound, the index of its part.
bullet::ColliderProxy* BulletWorld::resolve(const btCollisionObject* o, int part) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderProxy*>(o->getUserPointer());
    auto* b = static_cast<BodyProxy*>(o->getUserPointer());
    if (b->parts.empty()) return nullptr;
    if (!b->usesCompound) return b->parts[0];
    return part >= 0 && std::size_t(part) < b->parts.size() ? b->parts[std::size_t(part)] : nullptr;
}

// Places a registered collider: into the shape of the body it moves with, or on its own.
void BulletWorld::attach(ColliderProxy& p) {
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

void BulletWorld::detach(ColliderProxy& p) {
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

void BulletWorld::markDirty(BodyProxy& b) {
    if (b.dirty) return;
    b.dirty = true;
    dirty_.push_back(&b);
}

void BulletWorld::flush() {
    // Index loop: nothing here adds to the list, but keep it safe if a rebuild ever does.
    for (std::size_t i = 0; i < dirty_.size(); ++i)
        if (dirty_[i]->dirty) rebuild(*dirty_[i]);
    dirty_.clear();
    retired_.clear();
}

void BulletWorld::applyDamping(BodyProxy& b) {
    b.rb->setDamping(bullet::dampingFor(b.body->drag(), dt_), bullet::dampingFor(b.body->angularDrag(), dt_));
}

// Sets a body's shape, mass and flags from its component and parts, and (re)enters it.
void BulletWorld::rebuild(BodyProxy& b) {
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
        const bool plain =
            rel.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(rel.getRotation().w()) - 1) < 1e-6f;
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
        if (b.parts.empty())
            inertia = btVector3(1, 1, 1) * (0.1f * body.mass()); // a ball of half a unit
        else
            shape->calculateLocalInertia(body.mass(), inertia);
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
    wakeIndex_.added(b);
}

namespace {
// The step's walks over the bodies fetch the blocks of one a few places ahead while they work
// on the one at hand: at ten thousand bodies, every one's transform and component would
// otherwise each wait for memory in turn.
constexpr std::size_t kFetchAhead = 8;
void fetch(const void* p) {
    __builtin_prefetch(p);
}
} // namespace

// Objects moved since the last step carry their bodies and colliders with them.
void BulletWorld::pushPoses() {
    const std::size_t n = bodies_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kFetchAhead < n) fetch(bodies_[i + kFetchAhead]->transform);
        BodyProxy& b = *bodies_[i];
        const Transform& t = *b.transform;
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
        const Transform& t = *c->transform;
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
void BulletWorld::wakeTouching(const btCollisionObject* o) {
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    lo -= margin;
    hi += margin;
    const auto wake = [&](const BodyProxy& b) {
        btRigidBody* rb = b.rb.get();
        if (!b.inWorld || rb == o || rb->isStaticOrKinematicObject()) return;
        btVector3 blo, bhi;
        rb->getAabb(blo, bhi);
        if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) rb->activate(true);
    };
    if (wakeIndex_.candidates(bodies_, lo, hi, wake)) return;
    for (auto& owned : bodies_) wake(*owned);
}

void BulletWorld::pullPoses() {
    const std::size_t n = bodies_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kFetchAhead < n) {
            const BodyProxy& ahead = *bodies_[i + kFetchAhead];
            fetch(ahead.transform);
            fetch(ahead.body);
        }
        BodyProxy& b = *bodies_[i];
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
        Transform& t = *b.transform;
        t.setPosition(fromBt(pose.getOrigin()));
        t.setRotation(fromBt(pose.getRotation()));
        // What the transform holds after its own rounding, so an untouched object reads as unmoved.
        b.lastPos = t.position();
        b.lastRot = t.rotation();
        body.storeVelocity(fromBt(b.rb->getLinearVelocity()), fromBt(b.rb->getAngularVelocity()));
    }
}

} // namespace engine
