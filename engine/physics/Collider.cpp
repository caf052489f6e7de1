#include "engine/physics/Collider.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"

namespace engine {

ENGINE_FIELDS(Collider) {
    ENGINE_FIELD(center_).about("offset of the shape from the object's origin, in the object's frame");
    ENGINE_FIELD(isTrigger_)
        .about("reports contacts but pushes nothing; rays skip it unless they ask for triggers");
}

void Collider::changed() {
    if (proxy_) engine().physics().colliderChanged(*this);
}

void Collider::setCenter(Vec3 c) {
    center_ = c;
    changed();
}

void Collider::setTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    changed();
}

RigidBody* Collider::attachedBody() const {
    // Starts at the collider's own object, so a body there wins over an ancestor's; a disabled one
    // is passed over.
    for (Transform* t = &transform(); t; t = t->parent())
        if (RigidBody* b = t->object().getComponent<RigidBody>(); b && b->activeAndEnabled()) return b;
    return nullptr;
}

void Collider::onEnable() {
    engine().physics().addCollider(*this);
}
void Collider::onDisable() {
    engine().physics().removeCollider(*this);
}

} // namespace engine
