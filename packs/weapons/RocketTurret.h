#pragma once
// A rocket turret of the weapons pack. Every physics tick it turns its head (yaw) and raises
// its cradle (pitch) towards its target at limited rates: for ballistic rockets to the low
// arc that reaches the target at RocketSpeed under gravity, for homing rockets to a fixed
// launch elevation. Fire launches the next loaded tube, or in volley mode every tube one
// after another, and only while the turret is aimed; launched tubes reload by themselves.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace packs {

class PackRocketTube;

class RocketTurret : public engine::Component {
public:
    engine::TransformRef Target;
    engine::TransformRef Head;   // turns about its parent's vertical axis; unset: this object
    engine::TransformRef Cradle; // tilts about its own x axis; unset: no elevation
    float TurnSpeed = 90;        // degrees per second
    float ElevationSpeed = 45;   // degrees per second
    float MinElevation = -10;
    float MaxElevation = 70;
    float AimTolerance = 0.25f; // degrees, on each axis
    float RocketSpeed = 45;     // launch speed, world units per second
    bool Homing = false;
    float HomingElevation = 20; // launch elevation of homing rockets
    bool VolleyFire = false;
    float VolleyInterval = 0.2f; // seconds between the tubes of a volley
    float ReloadTime = 3;        // seconds from a tube's launch to its next rocket
    std::string RocketTag;       // given to launched rockets ("Rocket" makes the action camera follow them)
    // Whose colliders the rockets fly through; unset: the nearest tagged ancestor (or
    // itself), else the top-level object.
    engine::ObjectRef Owner;

    void Fire() { fire(); }
    // Fire, and whether a rocket left (in volley mode: whether the volley has one to launch).
    bool fire();
    bool isAimingAtTarget() const;
    // A tube is empty and waiting for its next rocket.
    bool needsReloading() const;
    bool volleyRunning() const { return volleyRunning_; }
    // The tubes found below the turret at its start, in hierarchy order.
    const std::vector<engine::Ref<PackRocketTube>>& tubes() const { return tubes_; }
    // Where the turret wants to point, degrees: yaw about the vertical, elevation above level.
    float desiredYaw() const { return desiredYaw_; }
    float desiredElevation() const { return desiredPitch_; }
    float yaw() const { return yaw_; }
    float elevation() const { return pitch_; }
    // Whether the last aim found a way to reach the target.
    bool hasFiringSolution() const { return solution_; }

    void onStart() override;
    void onPhysicsTick() override;

private:
    // What the firing solution was last worked out for.
    struct Solution {
        engine::Vec3 to;
        float speed = 0, gravity = 0, homingElevation = 0, minElevation = 0, maxElevation = 0;
        bool homing = false;
        bool valid = false;
        bool operator==(const Solution& o) const {
            return valid && o.valid && to.exactlyEquals(o.to) && speed == o.speed && gravity == o.gravity &&
                   homingElevation == o.homingElevation && minElevation == o.minElevation &&
                   maxElevation == o.maxElevation && homing == o.homing;
        }
    };
    // The angle a part was last turned to, and the local rotation that gave it.
    struct Pose {
        float angle = 0;
        engine::Quat rotation;
        bool set = false;
    };

    void aim(float dt);
    void solve(engine::Vec3 to, float g);
    template <class Rotation>
    static void setAngle(engine::Transform& part, float angle, Pose& last, Rotation rotation);
    bool launchNext();
    bool launch(PackRocketTube& tube);
    engine::Routine volley();
    engine::Transform& head() const;

    std::vector<engine::Ref<PackRocketTube>> tubes_;
    std::size_t nextTube_ = 0;
    float yaw_ = 0, pitch_ = 0, desiredYaw_ = 0, desiredPitch_ = 0;
    bool solution_ = false;
    bool volleyRunning_ = false;
    Solution asked_;
    Pose headPose_, cradlePose_;
};

} // namespace packs
