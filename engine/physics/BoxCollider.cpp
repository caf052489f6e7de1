#include "engine/physics/BoxCollider.h"

#include "engine/core/ComponentType.h"

namespace engine {

void BoxCollider::setSize(Vec3 s) {
    size_ = s;
    // Called once the new size is stored.
    changed();
}

ENGINE_COMPONENT(BoxCollider) {
    t.about("a solid box for physics contacts and rays");
    t.base<Collider>();
    ENGINE_FIELD(size_).about("full extent of the box along each local axis, before the object's scale");
}

} // namespace engine
