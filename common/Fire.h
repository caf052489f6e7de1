#pragma once
// The fire control station: launch power, range prediction with the top-view aiming camera
// hovering over the predicted impact, single launches with a cooldown, and the radar toggle.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/UiSlider.h"

namespace game {

class Fire : public engine::Component {
public:
    engine::Ref<engine::UiSlider> FirePower;
    float t = 0; // game time of the last launch
    engine::TemplateRef Rocket;
    engine::ObjectRef ActionCam;
    engine::TransformRef FirePos;
    float Power = 650;
    engine::TransformRef Leveler;
    engine::TransformRef TopViewCam;
    float TopViewCamHeight = 0;
    engine::ObjectRef Player;
    bool RadarState = false;
    engine::ObjectRef Canvas;
    engine::Vec3 RayHitPoint;
    bool aifire = false;

    void onFrame() override;

    void fireRocket();
    void PlusSlider();
    void minusSlider();
    void Radar();
    // Flat-ground range of a launch at the current power and elevation, in single precision.
    float CalculateMaximumRange();
};

} // namespace game
