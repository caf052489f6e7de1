#pragma once
// The air-combat kit's radar overlay: while enabled it draws a radar display of the scene
// around its own object (the player), heading up, with every "Enemy" within range as a blip.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Gui.h"

namespace aircombat {

class RadarOverlay : public engine::Component {
public:
    float range = 250;        // world units from the centre to the rim
    float screenShare = 0.7f; // of the screen's shorter side
    engine::Vec3 panelColor{0.05f, 0.2f, 0.1f};
    engine::Vec3 blipColor{1.0f, 0.25f, 0.2f};

    void onGui(engine::Gui& gui) override;
    // Where a world point shows on the radar disc, as an offset from its centre in units of
    // its radius (heading up, right to the right); false beyond range.
    bool blipOffset(engine::Vec3 world, engine::Vec2& offset) const;

private:
    std::vector<engine::SceneObject*> enemies_; // reused: no allocation per pass
};

} // namespace aircombat
