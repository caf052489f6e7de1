#include "packs/weapons/PackRocket.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace packs {

namespace {

// `from` turned towards `to` by at most `maxDegrees`; both unit.
engine::Vec3 turnTowards(engine::Vec3 from, engine::Vec3 to, float maxDegrees) {
    const float angle = engine::angleBetween(from, to);
    if (angle <= maxDegrees) return to;
    engine::Vec3 axis = engine::cross(from, to);
    if (axis.sqrLength() < 1e-12f)
        axis = engine::cross(from, std::fabs(from.y) < 0.9f ? engine::Vec3::up() : engine::Vec3::right());
    return (engine::Quat::angleAxis(maxDegrees, axis) * from).normalized();
}

} // namespace

void PackRocket::launch(engine::Vec3 velocity, engine::TransformRef homingTarget, engine::ObjectRef owner) {
    // Only the first launch counts, and a rocket already detonated cannot fly.
    if (flying_ || spent_) return;
    // Cut loose from its parent first, so that moving the turret no longer carries the rocket
    // along.
    transform().detach();
    velocity_ = velocity;
    target_ = homingTarget;
    owner_ = owner;
    flying_ = true;
    if (velocity_.sqrLength() > 0) transform().setRotation(engine::Quat::lookRotation(velocity_));
    if (engine::SceneObject* trail = Trail.get()) trail->setActive(true);
    // Lifetime starts here and not at creation, so a rocket can wait on its turret for as long as
    // needed.
    world().destroy(object(), Lifetime);
}

void PackRocket::Detonate() {
    if (spent_) return;
    // No hit means no Damage message, only the explosion. This works before launch too.
    explode(nullptr);
}

void PackRocket::onPhysicsTick() {
    if (!flying_ || spent_ || object().destroyPending()) return;
    const float dt = clock().delta();
    const engine::Vec3 from = transform().position();
    engine::Vec3 delta;
    // Checked every step: a rocket whose target disappears carries on ballistically from its
    // current velocity.
    if (engine::Transform* target = target_.get()) {
        const float speed = velocity_.length();
        const engine::Vec3 want = (target->position() - from).normalized();
        // Sitting exactly on the target or standing still gives no direction to turn, so the
        // velocity is kept. A turn rate of 90 with a step of 0.02 s allows 1.8 degrees.
        if (want.sqrLength() > 0 && speed > 0)
            velocity_ = turnTowards(velocity_ / speed, want, HomingTurnRate * dt) * speed;
        delta = velocity_ * dt;
    } else {
        // Exact under constant gravity: the turret's firing solution assumes the true parabola.
        const engine::Vec3 g = engine().physics().gravity();
        delta = velocity_ * dt + g * (0.5f * dt * dt);
        velocity_ += g * dt;
    }
    engine::RaycastHit hit;
    if (engine::sweepPast(engine().physics(), from, delta, owner_.get(), hit)) {
        // Must come before explode, which places the explosion at the rocket's position.
        transform().setPosition(hit.point);
        explode(&hit);
        return;
    }
    transform().setPosition(from + delta);
    if (velocity_.sqrLength() > 0) transform().setRotation(engine::Quat::lookRotation(velocity_));
}

void PackRocket::explode(const engine::RaycastHit* hit) {
    spent_ = true;
    flying_ = false;
    if (hit)
        if (engine::SceneObject* target = hit->object().get()) target->sendMessage("Damage", Damage);
    if (engine::SceneObject* fx =
            world().instantiate(Explosion, transform().position(), engine::Quat::identity()))
        world().destroy(*fx, ExplosionLifetime);
    world().destroy(object());
}

ENGINE_COMPONENT(PackRocket) {
    t.about("a rocket of the weapons pack: rides in its tube, then flies ballistic or homing and damages "
            "what it hits");
    ENGINE_FIELD(Damage).atLeast(0).about("damage sent with \"Damage\" to what it hits");
    ENGINE_FIELD(Explosion).about("the explosion made where it goes off");
    ENGINE_FIELD(ExplosionLifetime).atLeast(0).unit("s").about("how long the explosion stays");
    ENGINE_FIELD(HomingTurnRate)
        .atLeast(0)
        .unit("degrees per second")
        .about("how fast a homing rocket turns towards its target");
    ENGINE_FIELD(Lifetime).atLeast(0).unit("s").about("game time in flight at most");
    ENGINE_FIELD(Trail).about("a child with a particle trail, switched on at launch");
    t.op("Detonate", &PackRocket::Detonate);
}

} // namespace packs
