#include "engine/physics/Physics.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace engine {

ObjectRef Contact::otherObject() const {
    return otherBody.exists() ? otherBody.objectRef() : otherCollider.objectRef();
}

ObjectRef RaycastHit::object() const {
    return collider.objectRef();
}

PhysicsRoom physicsRoomOf(const Component& c) {
    return {dynamic_cast<const RigidBody*>(&c) ? 1u : 0u, dynamic_cast<const Collider*>(&c) ? 1u : 0u};
}

namespace {

class NullPhysics final : public PhysicsWorld {
public:
    void step(float) override {}
    void deliverContacts(World&) override {}
    Vec3 gravity() const override { return gravity_; }
    void setGravity(Vec3 g) override { gravity_ = g; }
    bool raycast(Vec3, Vec3, RaycastHit&, float, bool) override { return false; }
    bool sightLine(Vec3, Vec3, RaycastHit&) override { return false; }
    void addBody(RigidBody&) override {}
    void removeBody(RigidBody&) override {}
    void bodyChanged(RigidBody&) override {}
    void setVelocity(RigidBody&, Vec3, Vec3) override {}
    void addForce(RigidBody&, Vec3, ForceMode) override {}
    void addCollider(Collider&) override {}
    void removeCollider(Collider&) override {}
    void colliderChanged(Collider&) override {}

private:
    Vec3 gravity_{0, -9.81f, 0};
};

} // namespace

// Repeats the ray from just behind each owner's collider it meets. The content of hit counts only
// when this returns true, since a skipped collider may have been written to it.
bool sweepPast(PhysicsWorld& physics, Vec3 from, Vec3 delta, const SceneObject* owner, RaycastHit& hit) {
    auto partOf = [owner](const SceneObject* o) {
        return o && owner && (o == owner || o->transform().isChildOf(owner->transform()));
    };
    float remaining = delta.length();
    // Leaves before the division below, which a zero-length delta would break.
    if (remaining <= 0) return false;
    const Vec3 dir = delta / remaining;
    constexpr float kStepIn = 1e-3f;
    // At most eight rays are cast; if all eight meet the owner, the result is no hit.
    for (int attempt = 0; attempt < 8 && remaining > 0; ++attempt) {
        if (!physics.raycast(from, dir, hit, remaining)) return false;
        if (!partOf(hit.object().get())) return true;
        // With 10 left and an owner's surface at 2, the next ray starts at 2.001 and has 7.999 to
        // go.
        from = hit.point + dir * kStepIn;
        remaining -= hit.distance + kStepIn;
    }
    return false;
}

std::unique_ptr<PhysicsWorld> makeNullPhysics() {
    return std::make_unique<NullPhysics>();
}

} // namespace engine
