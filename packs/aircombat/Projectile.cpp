#include "packs/aircombat/Projectile.h"

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace aircombat {

void Projectile::onCreate() {
    world().destroy(object(), Lifetime);
}

void Projectile::launch(engine::ObjectRef owner) {
    owner_ = owner;
    velocity_ = transform().forward() * Speed;
    launched_ = true;
}

void Projectile::onPhysicsTick() {
    if (spent_ || object().destroyPending()) return;
    // A shot nobody launched sets itself off on its first tick, with no owner to fly through.
    if (!launched_) launch(owner_);
    const float dt = clock().delta();
    const engine::Vec3 g = UseGravity ? engine().physics().gravity() : engine::Vec3{};
    // Exact under constant gravity, so a falling shot keeps to its parabola.
    const engine::Vec3 delta = velocity_ * dt + g * (0.5f * dt * dt);
    // Comes after delta, which needs the velocity at the start of the step. From rest, with
    // gravity 10 and a step of 0.1 s, the shot drops 0.05 and then falls at 1.
    velocity_ += g * dt;

    const engine::Vec3 from = transform().position();
    engine::RaycastHit hit;
    if (!engine::sweepPast(engine().physics(), from, delta, owner_.get(), hit)) {
        transform().setPosition(from + delta);
        if (velocity_.sqrLength() > 0) transform().setRotation(engine::Quat::lookRotation(velocity_));
        return;
    }
    // Set before the message goes out, so no later tick can deal the damage twice.
    spent_ = true;
    transform().setPosition(hit.point);
    if (engine::SceneObject* target = hit.object().get()) target->sendMessage("Damage", Damage);
    if (engine::SceneObject* fx =
            world().instantiate(ImpactEffect, hit.point, engine::Quat::lookRotation(hit.normal)))
        world().destroy(*fx, EffectLifetime);
    world().destroy(object());
}

ENGINE_COMPONENT(Projectile) {
    t.about("a shot of the air-combat weapon launcher: flies straight (or falling) and damages what it hits");
    ENGINE_FIELD(Damage).atLeast(0).about("whole-number damage sent with \"Damage\" to what it hits");
    ENGINE_FIELD(Speed).about("world units per second along its forward axis");
    ENGINE_FIELD(Lifetime).atLeast(0).unit("s").about("game time before it is gone unspent");
    ENGINE_FIELD(UseGravity).about("falls under gravity instead of flying straight");
    ENGINE_FIELD(ImpactEffect).about("the effect left where it hits");
    ENGINE_FIELD(EffectLifetime).atLeast(0).unit("s").about("how long the impact effect stays");
}

} // namespace aircombat
