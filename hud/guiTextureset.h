#pragma once
// Scales a screen-space texture element to the screen height at creation (authored for a
// screen 470 pixels high) and centres it on its screen position.
#include "engine/core/Component.h"

namespace game {

class guiTextureset : public engine::Component {
public:
    void onCreate() override;
};

} // namespace game
