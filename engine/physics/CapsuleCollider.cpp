/*
 * Keeps a capsule's dimensions, reports each setter call to physics through Collider::changed(),
 * and lists the fields that component data can set.
 */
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

// center_ and isTrigger_ are protected in Collider, so this friend has to name them through
// CapsuleCollider; &Collider::center_ would not compile here.
struct CapsuleColliderFields {
    static constexpr auto center = &CapsuleCollider::center_;
    static constexpr auto isTrigger = &CapsuleCollider::isTrigger_;
    static constexpr auto radius = &CapsuleCollider::radius_;
    static constexpr auto height = &CapsuleCollider::height_;
    static constexpr auto direction = &CapsuleCollider::direction_;
};

ENGINE_COMPONENT(CapsuleCollider) {
    ENGINE_FIELD_VIA(CapsuleColliderFields, center);
    ENGINE_FIELD_VIA(CapsuleColliderFields, isTrigger);
    ENGINE_FIELD_VIA(CapsuleColliderFields, radius).atLeast(0);
    ENGINE_FIELD_VIA(CapsuleColliderFields, height).atLeast(0);
    ENGINE_FIELD_VIA(CapsuleColliderFields, direction).range(0, 2).about("axis: 0 x, 1 y, 2 z");
}

} // namespace engine
