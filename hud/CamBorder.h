#pragma once
// A border texture over a camera's viewport, unless the radar overlay is showing.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"

namespace game {

class CamBorder : public engine::Component {
public:
    engine::TextureRef Cambrdr;

    void onGui(engine::Gui& gui) override;
};

} // namespace game
