#include "engine/physics/SphereCollider.h"

#include "engine/core/ComponentType.h"

namespace engine {

void SphereCollider::setRadius(float r) {
    radius_ = r;
    changed();
}

struct SphereColliderFields {
    static constexpr auto center = &SphereCollider::center_;
    static constexpr auto isTrigger = &SphereCollider::isTrigger_;
    static constexpr auto radius = &SphereCollider::radius_;
};

ENGINE_COMPONENT(SphereCollider) {
    t.field("center", SphereColliderFields::center);
    t.field("isTrigger", SphereColliderFields::isTrigger);
    t.field("radius", SphereColliderFields::radius);
}

} // namespace engine
