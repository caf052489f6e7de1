#pragma once
// The physics world as the engine loop drives it. A backend steps rigid bodies in fixed
// steps and reports first touches; without one (headless tests of logic) nothing moves.
#include <memory>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class World;

// A first touch between one of an object's colliders and another collider.
struct Contact {
    ObjectRef otherCollider; // the object carrying the other collider
    ObjectRef otherBody;     // the object carrying the other rigid body; empty if static
    Vec3 point;
    Vec3 normal;
    // The object hit: the other body's object when there is one, else the collider's own.
    ObjectRef otherObject() const { return otherBody.exists() ? otherBody : otherCollider; }
};

class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
    virtual void step(float dt) = 0;
    // Delivers the contacts found by the last step to the components of the objects involved.
    virtual void deliverContacts(World& world) = 0;
    virtual Vec3 gravity() const = 0;
    virtual void setGravity(Vec3 g) = 0;
};

// Physics that does nothing: gravity is kept, nothing is simulated.
std::unique_ptr<PhysicsWorld> makeNullPhysics();

} // namespace engine
