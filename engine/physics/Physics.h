#pragma once
// The physics world as the engine loop drives it. A backend steps rigid bodies in fixed
// steps and reports first touches; without one (headless tests of logic) nothing moves.
//
// RigidBody and Collider components register here while they are enabled and leave when
// disabled or destroyed, so creating or destroying them at any point of a frame is safe.
// Contacts and ray hits name components by handle: they read as empty once destroyed.
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class World;
class Component;
class Collider;
class RigidBody;

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// How addForce acts. Force and Acceleration act over the next physics step only (a one-off
// force of F on mass m changes the speed by F / m × step); Impulse and VelocityChange act at once.
enum class ForceMode : std::uint8_t { Force, Acceleration, Impulse, VelocityChange };

// A first touch between one of an object's colliders and another collider, as that object sees it.
struct Contact {
    Ref<Collider> collider;      // this side's collider
    Ref<Collider> otherCollider; // empty once that collider is destroyed
    Ref<RigidBody> otherBody;    // the body the other collider moves with; empty if static
    Vec3 point;                  // on the other collider's surface
    Vec3 normal;                 // unit, from the other collider towards this one
    bool trigger = false;        // one of the two is a trigger: a touch without a push
    // The object hit: the other body's object when there is one, else the other collider's own.
    ObjectRef otherObject() const;
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Ref<Collider> collider;
    Ref<RigidBody> body; // empty for a static collider
    // The collider's own object (not its body's).
    ObjectRef object() const;
};

// What a backend keeps for a registered component. Only the backend that made it reads it.
class PhysicsProxy {
public:
    virtual ~PhysicsProxy() = default;
};

class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
    virtual void step(float dt) = 0;
    // Delivers the contacts found by the steps since the last call to the components of the
    // objects involved: each side's collider object, and its body's object when that differs.
    virtual void deliverContacts(World& world) = 0;
    virtual Vec3 gravity() const = 0;
    virtual void setGravity(Vec3 g) = 0;

    // The nearest collider surface along a ray; direction need not be unit. Triggers are
    // skipped unless asked for. Rays hit surfaces from outside only: a ray starting inside a
    // box, sphere or capsule passes out of it unreported, and mesh and terrain faces count
    // from their front only (a terrain from above). It sees the poses of the last physics
    // step, plus colliders added since. Spheres and boxes are met in closed form (exact, with
    // sharp corners), other shapes by the backend's own test.
    virtual bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                         bool hitTriggers = false) = 0;
    // The nearest collider on the segment from `from` to `to`, triggers skipped, by the rules
    // of rays: a line of sight, which should end at what it looks for (a ray's cost grows
    // with its length).
    virtual bool sightLine(Vec3 from, Vec3 to, RaycastHit& hit) = 0;

    // --- Component side: RigidBody and Collider call these. ---------------------------
    virtual void addBody(RigidBody& body) = 0;
    virtual void removeBody(RigidBody& body) = 0;
    // Mass, drag, gravity use or kinematic state changed.
    virtual void bodyChanged(RigidBody& body) = 0;
    virtual void setVelocity(RigidBody& body, Vec3 linear, Vec3 angular) = 0;
    virtual void addForce(RigidBody& body, Vec3 force, ForceMode mode) = 0;
    virtual void addCollider(Collider& collider) = 0;
    virtual void removeCollider(Collider& collider) = 0;
    // A shape setting (size, centre, trigger) changed.
    virtual void colliderChanged(Collider& collider) = 0;
    // Room for this many bodies and colliders more than there are, made now rather than when
    // play adds them (a scene's pooled template copies).
    virtual void reserve(std::size_t /*bodies*/, std::size_t /*colliders*/) {}
};

// What one copy of a component takes in a physics world once it is enabled: a body, a
// collider, or nothing (how the object pools size PhysicsWorld::reserve).
struct PhysicsRoom {
    std::size_t bodies = 0, colliders = 0;
};
PhysicsRoom physicsRoomOf(const Component& c);

// The first collider along the segment from `from` to `from + delta` that is not part of
// `owner` (the object or its descendants): a shot leaving its own gun. Rays pass out of a
// shape they start in, so restarting just past an owner's collider leaves it unreported.
bool sweepPast(PhysicsWorld& physics, Vec3 from, Vec3 delta, const SceneObject* owner, RaycastHit& hit);

// Physics that does nothing: gravity is kept, bodies keep the velocity they are given but
// never move, rays hit nothing and there are no contacts.
std::unique_ptr<PhysicsWorld> makeNullPhysics();

} // namespace engine
