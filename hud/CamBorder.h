#pragma once
// A border texture over a camera's viewport, unless the radar overlay is showing.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Math.h"
#include "engine/ui/Gui.h"

namespace game {

class CamBorder : public engine::Component {
public:
    engine::TextureRef Cambrdr;

    void onGui(engine::Gui& gui) override;
    // Where the border goes on a screen of `screen` pixels (GUI rectangle, origin top-left):
    // over the camera's viewport, which a HUD frame may move from the top-left corner.
    engine::Rect frameRect(engine::Vec2 screen) const;
};

} // namespace game
