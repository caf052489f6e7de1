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

struct CapsuleColliderFields {
    static constexpr auto center = &CapsuleCollider::center_;
    static constexpr auto isTrigger = &CapsuleCollider::isTrigger_;
    static constexpr auto radius = &CapsuleCollider::radius_;
    static constexpr auto height = &CapsuleCollider::height_;
    static constexpr auto direction = &CapsuleCollider::direction_;
};

ENGINE_COMPONENT(CapsuleCollider) {
    t.field("center", CapsuleColliderFields::center);
    t.field("isTrigger", CapsuleColliderFields::isTrigger);
    t.field("radius", CapsuleColliderFields::radius);
    t.field("height", CapsuleColliderFields::height);
    t.field("direction", CapsuleColliderFields::direction);
}

} // namespace engine
