/*
 * Holds a sphere's radius, reports its change to physics through Collider::changed(), and lists it
 * with the inherited centre and trigger flag as fields that component data can set.
 */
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
    ENGINE_FIELD_VIA(SphereColliderFields, center);
    ENGINE_FIELD_VIA(SphereColliderFields, isTrigger);
    ENGINE_FIELD_VIA(SphereColliderFields, radius).atLeast(0);
}

} // namespace engine
