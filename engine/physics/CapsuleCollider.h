#pragma once
// A capsule collider: `height` is its whole length, caps included, along the local axis
// `direction` (0 x, 1 y, 2 z).
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);

private:
    ENGINE_FIELDS_FRIEND(CapsuleCollider);
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

} // namespace engine
