#pragma once
// Keeps the radar camera above the player at its own height, turned like the player.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class RadarCamera : public engine::Component {
public:
    engine::TransformRef player;

    void onFrame() override;
};

} // namespace game
