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
    ENGINE_FIELD(FirePower);
    ENGINE_FIELD(Rocket);
    ENGINE_FIELD(ActionCam);
    ENGINE_FIELD(FirePos);
    ENGINE_FIELD(Power).atLeast(0).unit("N").about("launch force per unit of the power slider's value");
    ENGINE_FIELD(Player);
    ENGINE_FIELD(RadarState);
    ENGINE_FIELD(Canvas);
    ENGINE_FIELD(aifire);
    ENGINE_FIELD(fireRate).atLeast(0).unit("s").about("least time between two automatic volleys");
    ENGINE_FIELD(lastShot).atLeast(0).unit("s").about("game time of the last automatic launch");
    ENGINE_FIELD(maxdistance).atLeast(0).about("engagement distance of the automatic mode, world units");
    ENGINE_FIELD(firepsos);
    ENGINE_FIELD(targetpsos);
    ENGINE_FIELD(plann);
    ENGINE_FIELD(isAiFollow);
    t.op("fireRocket", &Fire1::fireRocket);
    t.op("AIRockerFire", &Fire1::AIRockerFire);
    t.op("PlusSlider", &Fire1::PlusSlider);
    t.op("minusSlider", &Fire1::minusSlider);
    t.op("Radar", &Fire1::Radar);
}

} // namespace game
