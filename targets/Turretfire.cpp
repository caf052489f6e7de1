#include "targets/Turretfire.h"

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tag.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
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

    // Closes a fixed share of the remaining turn each tick, so it never overshoots. Once the
    // turn has settled on a still gun it would write the rotation the turret already has.
    const float share = engine::clamp01(5.0f * clock().fixedStep());
    const engine::Quat from = self.rotation();
    if (!(turned_.valid && turned_.d.exactlyEquals(d) && turned_.from == from && turned_.share == share &&
          turned_.local == self.localRotation())) {
        self.setRotation(engine::nlerp(from, engine::Quat::lookRotation(d, engine::Vec3::up()), share));
        turned_ = {d, from, self.localRotation(), share, true};
    }

    const float distance = d.length();
    if (!(distance < float(Range))) return;
    const engine::Vec3 dir = d.normalized();
    // 0.9: within about 25.8 degrees of straight ahead.
    if (!(engine::dot(dir, self.forward()) > 0.9f)) return;
    if (weapon && clock().now() < t + delay) return;
    // The line of sight only decides a shot that is due, so it is looked at only then: a ray a
    // tick costs more than the physics step. One that hits nothing leaves the last verdict
    // standing. It ends at the gun: what lies behind cannot block the view.
    static const engine::TagId player = engine::Tag::id("Player");
    engine::RaycastHit hit;
    if (engine().physics().sightLine(self.position(), gun->transform().position(), hit))
        if (engine::SceneObject* seen = hit.object().get()) fire = seen->hasTag(player);
    if (!fire) return;
    if (aircombat::WeaponLauncher* w = weapon.get()) w->Shoot();
    // Renewed even when the launcher declines, so the next request waits `delay` again.
    t = clock().now();
}

ENGINE_COMPONENT(Turretfire) {
    t.about("an enemy gun turret: tracks the player's gun and shoots while it sees it in range");
    ENGINE_FIELD(target).about("the player's gun; none: the object tagged \"Player\"");
    ENGINE_FIELD(Range).atLeast(0).about("fires only while the gun is nearer than this, in world units");
    ENGINE_FIELD(weapon).about("the weapon launcher that fires the shots");
    ENGINE_FIELD(delay).atLeast(0).unit("s").about("least game time between two shots");
    ENGINE_FIELD(t).atLeast(0).unit("s").about("game time of the last shot");
    ENGINE_FIELD(fire).about("it has a line of sight to the gun");
}

} // namespace game
