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
    t.about("a solid capsule (a cylinder with round caps) for physics contacts and rays");
    t.base<Collider>();
    ENGINE_FIELD(radius_).atLeast(0).about("radius of the cylinder and its caps");
    ENGINE_FIELD(height_).atLeast(0).about("whole length along its axis, caps included");
    ENGINE_FIELD(direction_).range(0, 2).about("the local axis it lies along: 0 x, 1 y, 2 z");
}

} // namespace engine
