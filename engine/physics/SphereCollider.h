#pragma once
// A sphere collider; the object's largest scale axis scales its radius.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius() const { return radius_; }
    void setRadius(float r);

private:
    friend struct SphereColliderFields;
    float radius_ = 0.5f;
};

} // namespace engine
