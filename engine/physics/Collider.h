#pragma once
// The base of every collider. A collider moves with the nearest enabled RigidBody on its
// object or an ancestor; with none it is static, and moving its object moves it at the next
// physics step. A trigger reports contacts but pushes nothing and is skipped by rays unless
// they ask for triggers.
//
// Sizes follow the object's world scale, and a part keeps its place in its body's shape, as
// they were when it was enabled or last changed: after scaling, moving a part within its body
// or re-parenting it, change a setting (or disable and enable it) to have it measured again.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

class RigidBody;

class Collider : public Component {
public:
    enum class Shape : std::uint8_t { Box, Sphere, Capsule, Mesh, Terrain };
    Shape shape() const { return shape_; }
    // Boxes, spheres and capsules join their body's shape; meshes and terrains (and triggers)
    // stay shapes of their own that follow their object.
    bool isConvex() const {
        return shape_ == Shape::Box || shape_ == Shape::Sphere || shape_ == Shape::Capsule;
    }

    // Offset of the shape from the object's origin, in the object's frame.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);

    // The enabled body this collider moves with; nullptr when it is static.
    RigidBody* attachedBody() const;

    void onEnable() override;
    void onDisable() override;

    // --- Physics side ----------------------------------------------------------------
    PhysicsProxy* physicsProxy() const { return proxy_; }
    void setPhysicsProxy(PhysicsProxy* p) { proxy_ = p; }

protected:
    ENGINE_FIELDS_FRIEND(Collider);
    explicit Collider(Shape s) : shape_(s) {}
    // Tells the physics world that a shape setting changed.
    void changed();

    Vec3 center_;
    bool isTrigger_ = false;

private:
    Shape shape_;
    PhysicsProxy* proxy_ = nullptr;
};

} // namespace engine
