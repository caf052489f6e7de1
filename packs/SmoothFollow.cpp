#include "packs/SmoothFollow.h"
#include "engine/core/DeterministicMath.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace packs {

namespace {
// Heading of a direction about the vertical axis, degrees.
float heading(engine::Vec3 f) {
    return engine::dmath::atan2(f.x, f.z) * engine::kRadToDeg;
}
// Eases `from` towards `to` along the shorter way round.
float easeAngle(float from, float to, float t) {
    float d = std::remainder(to - from, 360.0f);
    return from + d * engine::clamp01(t);
}
} // namespace

void SmoothFollow::onLateFrame() {
    engine::Transform* t = target.get();
    if (!t) return;
    engine::Transform& self = transform();
    const float dt = clock().delta();
    const engine::Vec3 goal = t->position();
    // The target's heading, or the direction of travel when it points straight up or down.
    engine::Vec3 f = t->forward();
    if (f.x * f.x + f.z * f.z < 1e-6f) f = goal - self.position();
    const float yaw = easeAngle(heading(self.forward()), heading(f), rotationDamping * dt);
    const float y = engine::lerp(self.position().y, goal.y + height, engine::clamp01(heightDamping * dt));
    engine::Vec3 behind = engine::Quat::euler(0, yaw, 0) * engine::Vec3::forward() * distance;
    engine::Vec3 p = goal - behind;
    p.y = y;
    self.setPosition(p);
    self.lookAt(goal);
}

ENGINE_COMPONENT(SmoothFollow) {
    t.about("camera follow: keeps its object behind and above a target, easing towards it");
    ENGINE_FIELD(target).about("what the camera follows; none: it stays put");
    ENGINE_FIELD(distance).about("how far behind the target it keeps, in world units");
    ENGINE_FIELD(height).about("how far above the target it keeps, in world units");
    ENGINE_FIELD(heightDamping)
        .about("how quickly it catches up with the target's height; higher is quicker");
    ENGINE_FIELD(rotationDamping).about("how quickly it swings round behind the target; higher is quicker");
}

} // namespace packs
