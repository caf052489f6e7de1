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
    // Replaces any value the scene gave this field: the pivot is this object's own transform.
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
    // With the default speed of 50 and a frame of 0.02 s, one event turns the yaw by 1 degree; an
    // unchanged x turns nothing.
    if (pos.x > Previous.x) cameraRotationEulers.y -= CameraRotationSpeed * dt;
    if (pos.x < Previous.x) cameraRotationEulers.y += CameraRotationSpeed * dt;
    // Screen y grows downwards: a finger moving down lowers the look point.
    if (pos.y > Previous.y) {
        // The bound is tested before the step: from 0.6 a step of 0.2 ends at 0.4, and the next
        // downward event sets 0.5.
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
    t.about("swipe camera: a finger drag turns the view round the gun and raises or lowers where it looks");
    ENGINE_FIELD(Previous).about("screen position of the previous move of the finger");
    ENGINE_FIELD(Current).about("screen position of the current move of the finger");
    ENGINE_FIELD(myTransform).about("the pivot that is turned");
    ENGINE_FIELD(CameraTransform).about("the camera");
    ENGINE_FIELD(CameraLookAtTransform).about("the point the camera looks at");
    ENGINE_FIELD(currentCameraLookingHeight).about("height the look-at point heads for");
    ENGINE_FIELD(CameraLookHeightSpeed).about("how fast a vertical swipe raises or lowers the look-at point");
    ENGINE_FIELD(cameraLookingHeightMIN).about("lowest the look-at point goes");
    ENGINE_FIELD(cameraLookingHeightMAX).about("highest the look-at point goes");
    ENGINE_FIELD(currentCameraHeight).about("the camera's height, kept as it was at the start");
    ENGINE_FIELD(CameraRotationSpeed)
        .unit("degrees per second")
        .about("how fast a sideways swipe turns the view");
    ENGINE_FIELD(cameraRotationEulers).about("the pivot's rotation in degrees; only the turn (y) changes");
    ENGINE_FIELD(LookAtPosition).about("where the look-at point sits on the pivot; only its height changes");
    ENGINE_FIELD(CameraPosition).about("where the camera sits on the pivot");
}

} // namespace game
