#include "engine/physics/CapsuleCollider.h"

#include "engine/core/ComponentType.h"

namespace engine {

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    changed();
}

void CapsuleCollider::setHeight(float h) {
    height_ = h;
    changed();
}

void CapsuleCollider::setDirection(int axis) {
    direction_ = axis;
    changed();
}

ENGINE_COMPONENT(CapsuleCollider) {
    t.base<Collider>();
    ENGINE_FIELD(radius_).atLeast(0);
    ENGINE_FIELD(height_).atLeast(0);
    ENGINE_FIELD(direction_).range(0, 2).about("axis: 0 x, 1 y, 2 z");
}

} // namespace engine
