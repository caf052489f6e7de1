/*
 * Sets a box collider's size and describes its fields.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/ComponentType.h"

namespace engine {

void BoxCollider::setSize(Vec3 s) {
    size_ = s;
    // Called once the new size is stored.
    changed();
}

// A friend of BoxCollider, so it can name private members such as size_.
struct BoxColliderFields {
    static constexpr auto center = &BoxCollider::center_;
    static constexpr auto isTrigger = &BoxCollider::isTrigger_;
    static constexpr auto size = &BoxCollider::size_;
};

ENGINE_COMPONENT(BoxCollider) {
    ENGINE_FIELD_VIA(BoxColliderFields, center);
    ENGINE_FIELD_VIA(BoxColliderFields, isTrigger);
    ENGINE_FIELD_VIA(BoxColliderFields, size);
}

} // namespace engine
