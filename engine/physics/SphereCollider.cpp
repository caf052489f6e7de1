#include "engine/physics/SphereCollider.h"

#include "engine/core/ComponentType.h"

namespace engine {

void SphereCollider::setRadius(float r) {
    radius_ = r;
    changed();
}

ENGINE_COMPONENT(SphereCollider) {
    t.about("a solid ball for physics contacts and rays");
    t.base<Collider>();
    ENGINE_FIELD(radius_).atLeast(0).about("radius of the ball, before the object's scale");
}

} // namespace engine
