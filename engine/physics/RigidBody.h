#pragma once
// A rigid body. Dynamic: the simulation moves it, and its object's world pose is written
// after each physics step (moving the object by hand teleports the body at the next step).
// Kinematic: the object's pose drives the body, which pushes dynamic bodies but is not pushed.
// Its shape is the colliders on its object and on descendants without a body of their own;
// its centre of mass is its object's origin.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

class RigidBody : public Component {
public:
    float mass() const { return mass_; }
    void setMass(float kg);
    // Linear drag: the speed is divided by 1 + drag × step each physics step. 0 for none.
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);

    // World units per second, as of the last physics step or the last write.
    Vec3 velocity() const { return velocity_; }
    void setVelocity(Vec3 v);
    // Radians per second about each world axis.
    Vec3 angularVelocity() const { return angularVelocity_; }
    void setAngularVelocity(Vec3 w);
    // Ignored by kinematic bodies.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);

    void onEnable() override;
    void onDisable() override;

    // --- Physics side ----------------------------------------------------------------
    PhysicsProxy* physicsProxy() const { return proxy_; }
    void setPhysicsProxy(PhysicsProxy* p) { proxy_ = p; }
    void storeVelocity(Vec3 linear, Vec3 angular) {
        velocity_ = linear;
        angularVelocity_ = angular;
    }

private:
    ENGINE_FIELDS_FRIEND(RigidBody);
    void changed();

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    Vec3 velocity_;
    Vec3 angularVelocity_;
    PhysicsProxy* proxy_ = nullptr;
};

} // namespace engine
