#pragma once
// The settings choice of control scheme: flips "control" between 1 (simple) and 2
// (advanced) and names the scheme now set on its label. Missions read it when they start.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {
class UiText;
}

namespace game {

class ControlSchemeToggle : public engine::Component {
public:
    engine::Ref<engine::UiText> Label;
    engine::SoundRef click;

    void onStart() override;
    void ToggleControl();
    void showScheme();
};

} // namespace game
