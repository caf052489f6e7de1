#pragma once
// A swipe-driven camera rig: horizontal swipes turn the pivot, vertical swipes raise or lower
// the point the camera looks at. Each move event turns or raises by a fixed step, however
// far the finger moved.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace game {

class TouchController : public engine::Component {
public:
    engine::Vec2 Previous;
    engine::Vec2 Current;
    engine::TransformRef myTransform;
    engine::TransformRef CameraTransform;
    engine::TransformRef CameraLookAtTransform;
    float currentCameraLookingHeight = 3;
    float CameraLookHeightSpeed = 10;
    float cameraLookingHeightMIN = 0.5f;
    float cameraLookingHeightMAX = 35;
    float currentCameraHeight = 1;
    float CameraRotationSpeed = 50;
    engine::Vec3 cameraRotationEulers;
    engine::Vec3 LookAtPosition{0, 1, 0};
    engine::Vec3 CameraPosition;

    void onStart() override;
    void onFrame() override;
    void onPhysicsTick() override;
    void Moved2(int fingerId, engine::Vec2 position);
};

} // namespace game
