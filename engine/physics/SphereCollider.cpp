#include "engine/physics/SphereCollider.h"

#include "engine/core/ComponentType.h"

namespace engine {

void SphereCollider::setRadius(float r) {
    radius_ = r;
    changed();
}

ENGINE_COMPONENT(SphereCollider) {
    t.base<Collider>();
    ENGINE_FIELD(radius_).atLeast(0);
}

} // namespace engine
