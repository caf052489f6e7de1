#pragma once
// Shows the simple or the advanced control scheme, chosen by "control" at creation;
// the back key leaves the mission for the boot scene.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class ControlSwitch : public engine::Component {
public:
    engine::ObjectRef SimpleControl;
    engine::ObjectRef simpleFireButton;
    engine::ObjectRef simpleSlider;
    engine::ObjectRef AdvancedControl;
    engine::ObjectRef advancedFirebutton;
    engine::ObjectRef advancedChangeButton;
    engine::ObjectRef MouseClickControler;

    void onCreate() override;
    void onFrame() override;
};

} // namespace game
