#include "artillery/TouchController.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"
#include "packs/TouchDispatcher.h"

namespace game {

void TouchController::onStart() {
    auto& touches = packs::TouchDispatcher::instance(world());
    touches.simulateMouse = true;
    touches.subscribeMoved([this](int finger, engine::Vec2 pos) { Moved2(finger, pos); }, this);
    myTransform = &transform();
    cameraRotationEulers = {};
    LookAtPosition.y = 1;
    if (engine::Transform* cam = CameraTransform.get()) {
        CameraPosition = cam->localPosition();
        currentCameraHeight = cam->localPosition().y;
    }
}

void TouchController::Moved2(int, engine::Vec2 pos) {
    Current = pos;
    const float dt = clock().delta();
    if (pos.x > Previous.x) cameraRotationEulers.y -= CameraRotationSpeed * dt;
    if (pos.x < Previous.x) cameraRotationEulers.y += CameraRotationSpeed * dt;
    // Screen y grows downwards: a finger moving down lowers the look point.
    if (pos.y > Previous.y) {
        if (currentCameraLookingHeight > cameraLookingHeightMIN)
            currentCameraLookingHeight -= CameraLookHeightSpeed * dt; // may end one step below the bound
        else
            currentCameraLookingHeight = cameraLookingHeightMIN;
    }
    if (pos.y < Previous.y) {
        if (currentCameraLookingHeight < cameraLookingHeightMAX)
            currentCameraLookingHeight += CameraLookHeightSpeed * dt;
        else
            currentCameraLookingHeight = cameraLookingHeightMAX;
    }
    Previous = Current;
}

void TouchController::onFrame() {
    engine::Transform* cam = CameraTransform.get();
    if (!cam) return;
    cam->setLocalPosition({CameraPosition.x, currentCameraHeight, CameraPosition.z});
    if (engine::Transform* look = CameraLookAtTransform.get()) {
        // Looks where the point was before this frame's move.
        cam->lookAt(look->position());
        LookAtPosition.y =
            engine::lerp(LookAtPosition.y, currentCameraLookingHeight, std::min(4 * clock().delta(), 1.0f));
        look->setLocalPosition(LookAtPosition);
    }
}

void TouchController::onPhysicsTick() {
    if (engine::Transform* pivot = myTransform.get())
        pivot->setRotation(engine::Quat::euler(0, cameraRotationEulers.y, 0));
}

ENGINE_COMPONENT(TouchController) {
    ENGINE_FIELD(Previous);
    ENGINE_FIELD(Current);
    ENGINE_FIELD(myTransform);
    ENGINE_FIELD(CameraTransform);
    ENGINE_FIELD(CameraLookAtTransform);
    ENGINE_FIELD(currentCameraLookingHeight);
    ENGINE_FIELD(CameraLookHeightSpeed)
        .about("rate of change of the look-at height per move event, units per second");
    ENGINE_FIELD(cameraLookingHeightMIN);
    ENGINE_FIELD(cameraLookingHeightMAX);
    ENGINE_FIELD(currentCameraHeight);
    ENGINE_FIELD(CameraRotationSpeed).unit("degrees per second").about("turning rate per move event");
    ENGINE_FIELD(cameraRotationEulers);
    ENGINE_FIELD(LookAtPosition);
    ENGINE_FIELD(CameraPosition);
}

} // namespace game
