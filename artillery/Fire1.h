#pragma once
// A gun's launcher: volleys of one rocket from each launch point, and in the automatic mode
// volleys by itself at an aircraft when a watched target comes within range and within 60
// degrees of the gun's heading. Its own power steps and radar toggle, as the station's.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {
class UiSlider;
}

namespace game {

class Fire1 : public engine::Component {
public:
    engine::Ref<engine::UiSlider> FirePower;
    engine::TemplateRef Rocket;
    engine::ObjectRef ActionCam;
    std::vector<engine::TransformRef> FirePos;
    float Power = 650;
    engine::ObjectRef Player;
    bool RadarState = false;
    engine::ObjectRef Canvas;
    bool aifire = false;
    float fireRate = 1.5f;
    float lastShot = 0;
    float maxdistance = 0;
    engine::TransformRef firepsos;
    std::vector<engine::TransformRef> targetpsos;
    engine::ObjectRef plann;
    bool isAiFollow = false;

    void onFrame() override;
    void fireRocket();
    void AIRockerFire();
    void PlusSlider();
    void minusSlider();
    void Radar();

private:
    float power() const;
};

} // namespace game
