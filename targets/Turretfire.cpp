#include "targets/Turretfire.h"

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tag.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "packs/aircombat/WeaponLauncher.h"

namespace game {

void Turretfire::onStart() {
    t = clock().now();
    target = world().findWithTag("Player");
}

void Turretfire::onPhysicsTick() {
    engine::SceneObject* gun = target.get();
    if (!gun) return;
    engine::Transform& self = transform();
    const engine::Vec3 d = gun->transform().position() - self.position();

    // Closes a fixed share of the remaining turn each tick, so it never overshoots.
    const engine::Quat wanted = engine::Quat::lookRotation(d, engine::Vec3::up());
    self.setRotation(engine::nlerp(self.rotation(), wanted, engine::clamp01(5.0f * clock().fixedStep())));

    const float distance = d.length();
    const engine::Vec3 dir = d.normalized();
    static const engine::TagId player = engine::Tag::id("Player");
    engine::RaycastHit hit;
    // A ray that hits nothing leaves the last verdict standing. It ends at the gun: what
    // lies behind cannot block the view, and a long ray costs more than the physics step.
    if (engine().physics().sightLine(self.position(), gun->transform().position(), hit))
        if (engine::SceneObject* seen = hit.object().get()) fire = seen->hasTag(player);

    if (distance < float(Range) && fire) {
        // 0.9: within about 25.8 degrees of straight ahead.
        if (engine::dot(dir, self.forward()) > 0.9f) {
            if (weapon && clock().now() < t + delay) return;
            if (aircombat::WeaponLauncher* w = weapon.get()) w->Shoot();
            // Renewed even when the launcher declines, so the next request waits `delay` again.
            t = clock().now();
        }
    }
}

ENGINE_COMPONENT(Turretfire) {
    ENGINE_FIELD(target);
    ENGINE_FIELD(Range).atLeast(0).about("firing range in world units: fires only while the gun is nearer");
    ENGINE_FIELD(weapon);
    ENGINE_FIELD(delay).atLeast(0).unit("s").about("least game time between two shot requests");
    ENGINE_FIELD(t).atLeast(0).unit("s").about("game time of the last shot request");
    ENGINE_FIELD(fire);
}

} // namespace game
