#include "packs/weapons/RocketTurret.h"
#include "engine/core/DeterministicMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tag.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "packs/weapons/PackRocket.h"
#include "packs/weapons/PackRocketTube.h"

namespace packs {

namespace {

float wrap180(float deg) {
    deg += 180.0f;
    // fmod is exact and leaves what is already within a turn as it is: the call is spared.
    if (!(std::fabs(deg) < 360.0f)) deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg - 180.0f;
}

float stepTowards(float current, float target, float maxStep) {
    const float d = target - current;
    return current + std::clamp(d, -maxStep, maxStep);
}

engine::SceneObject& defaultOwner(engine::SceneObject& self) {
    for (engine::Transform* t = &self.transform(); t; t = t->parent())
        if (t->object().tagId() != engine::Tag::untagged()) return t->object();
    return self.transform().root().object();
}

} // namespace

engine::Transform& RocketTurret::head() const {
    engine::Transform* h = Head.get();
    return h ? *h : transform();
}

void RocketTurret::onStart() {
    std::vector<PackRocketTube*> found;
    object().getComponentsInChildren<PackRocketTube>(found);
    tubes_.assign(found.begin(), found.end());
    yaw_ = wrap180(head().localEulerAngles().y);
    // Elevation counts upwards, opposite to the cradle's x rotation, so the sign flips here and
    // again when aim() writes it back. A local x of 350 reads as elevation 10.
    pitch_ = Cradle ? wrap180(-Cradle->localEulerAngles().x) : 0;
    // Starting from the present pose keeps the turret still until it gets a target.
    desiredYaw_ = yaw_;
    desiredPitch_ = pitch_;
}

void RocketTurret::onPhysicsTick() {
    aim(clock().delta());
}

void RocketTurret::aim(float dt) {
    // Each handle resolved once: the lookups were a quarter of a settled tick.
    engine::Transform& h = head();
    engine::Transform* const cradle = Cradle.get();
    engine::Transform* target = Target.get();
    if (target) {
        const engine::Vec3 pivot = cradle ? cradle->position() : h.position();
        const engine::Quat frame = h.parent() ? h.parent()->rotation() : engine::Quat::identity();
        const engine::Vec3 to = frame.inverse() * (target->position() - pivot);
        const float g = std::fabs(engine().physics().gravity().y);
        // A turret at rest on a still target asks the same question every tick: the trig
        // runs only when the question changes.
        const Solution ask{to, RocketSpeed, g, HomingElevation, MinElevation, MaxElevation, Homing, true};
        if (!(ask == asked_)) {
            asked_ = ask;
            solve(to, g);
        }
    } else {
        solution_ = false;
        asked_.valid = false;
    }

    yaw_ = wrap180(yaw_ + std::clamp(wrap180(desiredYaw_ - yaw_), -TurnSpeed * dt, TurnSpeed * dt));
    setAngle(h, yaw_, headPose_, [](float yaw) { return engine::Quat::euler(0, yaw, 0); });
    if (cradle) {
        pitch_ = stepTowards(pitch_, desiredPitch_, ElevationSpeed * dt);
        setAngle(*cradle, pitch_, cradlePose_, [](float pitch) { return engine::Quat::euler(-pitch, 0, 0); });
    }
}

void RocketTurret::solve(engine::Vec3 to, float g) {
    const float across = std::sqrt(to.x * to.x + to.z * to.z);
    if (across > 1e-4f) desiredYaw_ = engine::dmath::atan2(to.x, to.z) * engine::kRadToDeg;
    if (Homing) {
        desiredPitch_ = HomingElevation;
        solution_ = true;
    } else {
        // The low arc: tan(theta) = (v^2 - sqrt(v^4 - g (g x^2 + 2 y v^2))) / (g x).
        const float v2 = RocketSpeed * RocketSpeed;
        const float disc = v2 * v2 - g * (g * across * across + 2 * to.y * v2);
        if (g <= 0) {
            desiredPitch_ = engine::dmath::atan2(to.y, across) * engine::kRadToDeg;
            solution_ = across > 1e-4f;
        } else if (disc < 0 || across <= 1e-4f) {
            desiredPitch_ = 45; // out of reach: hold the farthest-reaching elevation
            solution_ = false;
        } else {
            desiredPitch_ = engine::dmath::atan((v2 - std::sqrt(disc)) / (g * across)) * engine::kRadToDeg;
            solution_ = true;
        }
    }
    const float clamped = std::clamp(desiredPitch_, MinElevation, MaxElevation);
    if (clamped != desiredPitch_) solution_ = false;
    desiredPitch_ = clamped;
}

// Writes the rotation for `angle` unless the part already holds what that write would give.
template <class Rotation>
void RocketTurret::setAngle(engine::Transform& part, float angle, Pose& last, Rotation rotation) {
    if (last.set && last.angle == angle && part.localRotation() == last.rotation) return;
    part.setLocalRotation(rotation(angle));
    last = {angle, part.localRotation(), true};
}

bool RocketTurret::isAimingAtTarget() const {
    if (!Target || !solution_) return false;
    if (std::fabs(wrap180(desiredYaw_ - yaw_)) > AimTolerance) return false;
    // Without a cradle only the yaw has to match.
    return !Cradle || std::fabs(desiredPitch_ - pitch_) <= AimTolerance;
}

bool RocketTurret::needsReloading() const {
    for (const auto& t : tubes_)
        if (t && !t->isLoaded()) return true;
    return false;
}

bool RocketTurret::fire() {
    if (!isAimingAtTarget()) return false;
    if (!VolleyFire) return launchNext();
    if (volleyRunning_) return false;
    bool loaded = false;
    for (const auto& t : tubes_) loaded = loaded || (t && t->isLoaded());
    startRoutine(volley());
    return loaded;
}

bool RocketTurret::launchNext() {
    const std::size_t n = tubes_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (nextTube_ + k) % n;
        PackRocketTube* tube = tubes_[i].get();
        if (!tube || !tube->isLoaded()) continue;
        nextTube_ = (i + 1) % n;
        return launch(*tube);
    }
    return false;
}

bool RocketTurret::launch(PackRocketTube& tube) {
    const engine::ObjectRef owner = Owner ? Owner : engine::ObjectRef(&defaultOwner(object()));
    if (!tube.launch(RocketSpeed, Homing ? Target : engine::TransformRef(), owner, RocketTag)) return false;
    tube.callLater("Reload", ReloadTime);
    return true;
}

engine::Routine RocketTurret::volley() {
    volleyRunning_ = true;
    for (std::size_t i = 0; i < tubes_.size(); ++i) {
        // The handle is read afresh after each wait, since tubes can change meanwhile. Aim is not
        // checked again once the volley has begun.
        if (PackRocketTube* tube = tubes_[i].get(); tube && tube->isLoaded()) launch(*tube);
        // Empty tubes take up their interval too, but nothing follows the last one: four tubes at
        // 0.2 s span 0.6 s.
        if (i + 1 < tubes_.size()) co_await engine::waitSeconds(VolleyInterval);
    }
    volleyRunning_ = false;
}

ENGINE_COMPONENT(RocketTurret) {
    t.about("a rocket turret of the weapons pack: turns and raises itself towards its target and fires its "
            "tubes");
    ENGINE_FIELD(Target).about("what it aims at");
    ENGINE_FIELD(Head).about("the part that turns left and right; none: this object");
    ENGINE_FIELD(Cradle).about("the part that tilts up and down; none: no elevation");
    ENGINE_FIELD(TurnSpeed).atLeast(0).unit("degrees per second").about("how fast the head turns");
    ENGINE_FIELD(ElevationSpeed).atLeast(0).unit("degrees per second").about("how fast the cradle tilts");
    ENGINE_FIELD(MinElevation).range(-90, 90).unit("degrees").about("lowest the cradle tilts, above level");
    ENGINE_FIELD(MaxElevation).range(-90, 90).unit("degrees").about("highest the cradle tilts, above level");
    ENGINE_FIELD(AimTolerance)
        .atLeast(0)
        .unit("degrees")
        .about("how far off on each axis still counts as aimed");
    ENGINE_FIELD(RocketSpeed).atLeast(0).about("launch speed of its rockets, in world units per second");
    ENGINE_FIELD(Homing).about("fires homing rockets rather than ballistic ones");
    ENGINE_FIELD(HomingElevation).range(-90, 90).unit("degrees").about("launch elevation of homing rockets");
    ENGINE_FIELD(VolleyFire).about("each Fire launches every tube one after another");
    ENGINE_FIELD(VolleyInterval).atLeast(0).unit("s").about("time between the tubes of a volley");
    ENGINE_FIELD(ReloadTime).atLeast(0).unit("s").about("time from a tube's launch to its next rocket");
    ENGINE_FIELD(RocketTag).about(
        "the tag given to launched rockets (\"Rocket\" makes the action camera follow them)");
    ENGINE_FIELD(Owner).about("whose colliders the rockets fly through; none: its nearest tagged ancestor");
    t.op("Fire", &RocketTurret::Fire);
}

} // namespace packs
