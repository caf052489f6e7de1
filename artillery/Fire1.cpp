#include "artillery/Fire1.h"

#include "common/RadarToggle.h"
#include "common/RocketLaunch.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/ui/UiSlider.h"

namespace game {

float Fire1::power() const {
    return (FirePower ? FirePower->value() : 0) * Power;
}

void Fire1::onFrame() {
    if (aifire) {
        const engine::Transform* from = firepsos.get();
        for (const engine::TransformRef& target : targetpsos) {
            const engine::Transform* t = target.get();
            if (!t || !from) continue;
            const bool inRange = engine::distance(from->position(), t->position()) < maxdistance;
            const bool ahead =
                engine::angleBetween(t->position() - transform().position(), transform().forward()) < 60;
            if (inRange && ahead) {
                isAiFollow = true;
                AIRockerFire();
            }
        }
    }
    if (input().anyKeyDown() && RadarState) Radar();
}

void Fire1::fireRocket() {
    if (ActionCam && ActionCam->activeInHierarchy()) return;
    bool first = true;
    for (const engine::TransformRef& at : FirePos) {
        if (!at) continue;
        // Copied before the launch, because the callback clears first; afterwards this still tells
        // whether the rocket opens the volley or merely joins it.
        const bool leads = first;
        engine::SceneObject* rocket = launchRocket(world(), Rocket, *at, power(), [&](engine::SceneObject&) {
            if (first && ActionCam) ActionCam->setActive(true);
            first = false;
        });
        if (!rocket) continue;
        if (leads)
            announceVolley(world(), *rocket, power(), *at);
        else
            announceRocket(world(), *rocket);
    }
}

void Fire1::AIRockerFire() {
    if (!(clock().now() > lastShot + fireRate)) return;
    for (const engine::TransformRef& at : FirePos) {
        if (!at) continue;
        // A straight line to the aircraft where it is now: no lead, no allowance for gravity.
        launchRocket(world(), Rocket, *at, power(), [this](engine::SceneObject& rocket) {
            if (isAiFollow && plann)
                rocket.transform().lookAt(plann->transform().position(), engine::Vec3::up());
        });
        lastShot = clock().now();
    }
}

void Fire1::PlusSlider() {
    if (FirePower) FirePower->setValue(FirePower->value() + 0.1f);
}

void Fire1::minusSlider() {
    if (FirePower) FirePower->setValue(FirePower->value() - 0.1f);
}

void Fire1::Radar() {
    toggleRadar(RadarState, Player, Canvas);
}

ENGINE_COMPONENT(Fire1) {
    t.about("a gun's launcher: fires a volley from every launch point, by hand or, in the automatic mode, at "
            "aircraft in range");
    ENGINE_FIELD(FirePower).about("the power slider; its value multiplies Power");
    ENGINE_FIELD(Rocket).about("the rocket launched from every launch point");
    ENGINE_FIELD(ActionCam).about(
        "the action-camera object that follows each launch; no launch while it is active");
    ENGINE_FIELD(FirePos).about("the launch points, in firing order");
    ENGINE_FIELD(Power).atLeast(0).unit("N").about("launch force per unit of the power slider's value");
    ENGINE_FIELD(Player).about("carries the radar overlay");
    ENGINE_FIELD(RadarState).about("the radar is shown (and the HUD canvas hidden)");
    ENGINE_FIELD(Canvas).about("the HUD canvas, hidden while the radar is shown");
    ENGINE_FIELD(aifire).about("the automatic mode: fires by itself at watched targets in range");
    ENGINE_FIELD(fireRate).atLeast(0).unit("s").about("least time between two automatic volleys");
    ENGINE_FIELD(lastShot).atLeast(0).unit("s").about("game time of the last automatic launch");
    ENGINE_FIELD(maxdistance).atLeast(0).about("engagement distance of the automatic mode, in world units");
    ENGINE_FIELD(firepsos).about("the point the automatic mode measures distances to targets from");
    ENGINE_FIELD(targetpsos).about("the targets the automatic mode watches, in order");
    ENGINE_FIELD(plann).about("the aircraft the automatic volleys are aimed at");
    ENGINE_FIELD(isAiFollow).about("automatic volleys turn each rocket to face plann");
    t.op("fireRocket", &Fire1::fireRocket);
    t.op("AIRockerFire", &Fire1::AIRockerFire);
    t.op("PlusSlider", &Fire1::PlusSlider);
    t.op("minusSlider", &Fire1::minusSlider);
    t.op("Radar", &Fire1::Radar);
}

} // namespace game
