#pragma once
// The weapons pack's demo GUI, reduced to what the game uses: its guidance change flips every
// turret of the click-to-target controller between ballistic and homing rockets.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace packs {

class MouseClickController;

class GuidanceDemoGui : public engine::Component {
public:
    engine::Ref<MouseClickController> MouseController; // unset: the first one in the scene, at the start

    void ChangeGuidance();
    void onStart() override;
};

} // namespace packs
