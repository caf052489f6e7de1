#include "packs/SmoothLookAt.h"

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace packs {

void SmoothLookAt::onLateFrame() {
    engine::Transform* t = target.get();
    if (!t) return;
    engine::Transform& self = transform();
    engine::Vec3 dir = t->position() - self.position();
    // At the target's own position there is no direction to face, so the rotation stays.
    if (dir.sqrLength() < 1e-10f) return;
    engine::Quat want = engine::Quat::lookRotation(dir);
    self.setRotation(engine::nlerp(self.rotation(), want, damping * clock().delta()));
}

ENGINE_COMPONENT(SmoothLookAt) {
    t.about("camera aim: turns its object to face a target, easing towards it");
    ENGINE_FIELD(target).about("what the camera faces; none: it stays put");
    ENGINE_FIELD(damping).about("how quickly it turns to the target; higher is quicker");
}

} // namespace packs
