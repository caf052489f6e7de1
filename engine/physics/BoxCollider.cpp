#include "engine/physics/BoxCollider.h"

#include "engine/core/ComponentType.h"

namespace engine {

void BoxCollider::setSize(Vec3 s) {
    size_ = s;
    changed();
}

ENGINE_COMPONENT(BoxCollider) {
    t.base<Collider>();
    ENGINE_FIELD(size_);
}

} // namespace engine
