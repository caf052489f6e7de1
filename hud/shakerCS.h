#pragma once
// Shakes its object for a short time when Shake is called: the intensity falls by
// shakeDecay every frame tick (whatever the time scale), then the pose is restored.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace game {

class shakerCS : public engine::Component {
public:
    float shakeStrength = 0.1f;
    float shakeDecay = 0.005f;
    float shake_intensity = 0;
    engine::Vec3 originPosition;
    engine::Quat originRotation;
    engine::TransformRef _transform; // cached when the component is switched on

    void onEnable() override;
    void Shake();
    engine::Routine ShakeIt();
    void ShakingStopped();
};

} // namespace game
