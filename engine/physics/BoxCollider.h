#pragma once
// A box collider: `size` is its full extent along each local axis, before the object's scale.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);

private:
    ENGINE_FIELDS_FRIEND(BoxCollider);
    Vec3 size_ = Vec3::one();
};

} // namespace engine
