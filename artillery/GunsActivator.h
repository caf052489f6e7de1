#pragma once
// At mission start: switches on the gun the player chose ("gunnumber"), wires the HUD fire
// button to that gun's launcher and points the fire control station at its first tube.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class UiButton;
}

namespace game {

class GunsActivator : public engine::Component {
public:
    int GunNumber = 0;
    engine::ObjectRef Gun1; // gun number 1
    engine::ObjectRef Gun3; // gun number 2
    engine::ObjectRef Gun5; // gun number 3
    engine::ObjectRef Gun7; // gun number 4
    engine::Ref<engine::UiButton> Fire;

    void onStart() override;
};

} // namespace game
