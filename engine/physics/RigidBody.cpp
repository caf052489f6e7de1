#include "engine/physics/RigidBody.h"

#include <cmath>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
float nonNegative(float v) {
    return std::isfinite(v) && v > 0 ? v : 0;
}
} // namespace

void RigidBody::changed() {
    if (proxy_) engine().physics().bodyChanged(*this);
}

// NaN and infinity also fall to the 1e-7 floor, not to a large mass.
void RigidBody::setMass(float kg) {
    // A body always has some mass; zero would make it static in every backend.
    mass_ = std::isfinite(kg) && kg > 1e-7f ? kg : 1e-7f;
    changed();
}

void RigidBody::setDrag(float drag) {
    drag_ = nonNegative(drag);
    changed();
}

void RigidBody::setAngularDrag(float drag) {
    angularDrag_ = nonNegative(drag);
    changed();
}

void RigidBody::setUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    changed();
}

void RigidBody::setKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    changed();
}

void RigidBody::setVelocity(Vec3 v) {
    velocity_ = v;
    // The backend takes both velocities in one call, so the unchanged one is sent along. Without a
    // proxy the new value just waits in the field.
    if (proxy_) engine().physics().setVelocity(*this, velocity_, angularVelocity_);
}

void RigidBody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (proxy_) engine().physics().setVelocity(*this, velocity_, angularVelocity_);
}

// Nothing is stored here: the force goes straight to the backend, and a kinematic body drops it.
void RigidBody::addForce(Vec3 force, ForceMode mode) {
    if (isKinematic_) return;
    engine().physics().addForce(*this, force, mode);
}

void RigidBody::onEnable() {
    // Data writes the fields directly; bring them into range once before the backend reads them.
    mass_ = std::isfinite(mass_) && mass_ > 1e-7f ? mass_ : 1e-7f;
    drag_ = nonNegative(drag_);
    angularDrag_ = nonNegative(angularDrag_);
    engine().physics().addBody(*this);
}

void RigidBody::onDisable() {
    engine().physics().removeBody(*this);
}

ENGINE_COMPONENT(RigidBody) {
    t.about("moves its object and its colliders under physics: gravity, forces and contacts");
    ENGINE_FIELD(mass_).atLeast(0).unit("kg").about("weight of the body");
    ENGINE_FIELD(drag_).atLeast(0).about("air resistance: 0 none; the more, the sooner it slows down");
    ENGINE_FIELD(angularDrag_)
        .atLeast(0)
        .about("resistance to spinning: 0 none; the more, the sooner its spin dies down");
    ENGINE_FIELD(useGravity_).about("falls under the world's gravity");
    ENGINE_FIELD(isKinematic_)
        .about("moved only by its object's transform; pushes others but nothing pushes it");
    // Starting velocities from data; dumps show the current ones.
    ENGINE_FIELD(velocity_).about("speed and heading at the start, in world units per second");
    ENGINE_FIELD(angularVelocity_).about("spin at the start, in radians per second about each world axis");
}

} // namespace engine
