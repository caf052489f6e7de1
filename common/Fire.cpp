#include "common/Fire.h"

#include <cmath>

#include "common/RadarToggle.h"
#include "common/RocketLaunch.h"

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/DeterministicMath.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"

namespace game {

float Fire::CalculateMaximumRange() {
    // Required at load; the guard is for one destroyed in play.
    if (!FirePower || !FirePos || !Leveler) return 0;
    const float g = engine().physics().gravity().y;
    const float v = FirePower->value() * Power * clock().fixedStep();
    const float theta = engine::angleBetween(FirePos->forward(), Leveler->forward()) * 0.017453292f;
    return std::fabs(((v * v + v * v) * engine::dmath::sin(theta) * engine::dmath::cos(theta)) / g);
}

void Fire::onFrame() {
    if (aifire) return;
    if (input().anyKeyDown() && RadarState) Radar();
    engine::Transform* cam = TopViewCam.get();
    if (!cam) return;
    engine::Vec3 local = cam->localPosition();
    cam->setLocalPosition({local.x, local.y, CalculateMaximumRange()});
    engine::RaycastHit hit;
    if (engine().physics().raycast(cam->position(), cam->forward(), hit)) {
        RayHitPoint = hit.point;
        local = cam->localPosition();
        // The hit's world height goes into the local coordinate as it is: the camera's parent
        // sits at ground level.
        cam->setLocalPosition({local.x, hit.point.y + TopViewCamHeight, local.z});
    } else {
        local = cam->localPosition();
        cam->setLocalPosition({local.x, local.y + 1, local.z});
    }
}

void Fire::fireRocket() {
    if (ActionCam && ActionCam->activeInHierarchy()) return;
    if (clock().now() < t + 1 || !FirePower || !FirePos) return;
    // The action camera comes on between the copy and its push, as the station's launch goes.
    const float force = FirePower->value() * Power;
    engine::SceneObject* rocket =
        launchRocket(world(), Rocket, *FirePos, force, [this](engine::SceneObject&) {
            if (ActionCam) ActionCam->setActive(true);
        });
    t = clock().now();
    if (rocket) announceVolley(world(), *rocket, force, *FirePos);
}

void Fire::PlusSlider() {
    if (FirePower) FirePower->setValue(FirePower->value() + 0.1f);
}

void Fire::minusSlider() {
    if (FirePower) FirePower->setValue(FirePower->value() - 0.1f);
}

void Fire::Radar() {
    toggleRadar(RadarState, Player, Canvas);
}

ENGINE_COMPONENT(Fire) {
    t.about("the fire control station: launches one rocket at a time, predicts the range and keeps the "
            "top-view camera over the point of impact");
    ENGINE_FIELD(FirePower).required().about("the power slider; its value multiplies Power");
    ENGINE_FIELD(t).atLeast(0).unit("s").about(
        "game time of the last launch; the next one waits a second from it");
    ENGINE_FIELD(Rocket).required().about("the player's rocket; must carry a rigid body");
    ENGINE_FIELD(ActionCam).about(
        "the action-camera object that follows each launch; no launch while it is active");
    ENGINE_FIELD(FirePos).required().about("the launch point: where rockets appear, facing along the barrel; "
                                           "pointed at the chosen gun at the start");
    ENGINE_FIELD(Power).atLeast(0).unit("N").about("launch force per unit of the power slider's value");
    ENGINE_FIELD(Leveler).required().about(
        "level reference: the elevation is the angle between its forward direction and the barrel's");
    ENGINE_FIELD(TopViewCam).about("the top-view aiming camera; none: no camera work");
    ENGINE_FIELD(TopViewCamHeight).about("height of the top-view camera above the ground point it sees");
    ENGINE_FIELD(Player).about("carries the radar overlay");
    ENGINE_FIELD(RadarState).about("the radar is shown (and the HUD canvas hidden)");
    ENGINE_FIELD(Canvas).about("the HUD canvas, hidden while the radar is shown");
    ENGINE_FIELD(RayHitPoint)
        .about("the last ground point under the top-view camera, where the second action camera goes");
    ENGINE_FIELD(aifire).about(
        "skips the station's per-frame work (range prediction, camera, closing the radar on a tap)");
    t.op("fireRocket", &Fire::fireRocket);
    t.op("PlusSlider", &Fire::PlusSlider);
    t.op("minusSlider", &Fire::minusSlider);
    t.op("Radar", &Fire::Radar);
}

} // namespace game
