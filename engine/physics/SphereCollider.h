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
    ENGINE_FIELDS_FRIEND(SphereCollider);
    float radius_ = 0.5f;
};

} // namespace engine
