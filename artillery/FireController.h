#pragma once
// Fire control of the advanced scheme: fires the weapons pack's rocket turrets once a target
// has been placed by the click-to-target controller, and switches their guidance.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace packs {
class MouseClickController;
class RocketTurret;
} // namespace packs

namespace game {

class FireController : public engine::Component {
public:
    engine::Ref<packs::MouseClickController> MouseController; // the scene's first, found at the start
    engine::Ref<packs::RocketTurret> SelectedTurret;          // when set, the only turret fired
    engine::ObjectRef actionCamera;

    void onStart() override;
    void fire();
    void ChangeGuidanceType();
};

} // namespace game
