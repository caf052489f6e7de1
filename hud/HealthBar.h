#pragma once
// A health bar floating above a destructible target: a dark track BarMillimetres wide on the
// screen (readable on a phone, whatever the target's health), filled by the share of its
// health left. Hidden while an action camera runs, while the radar is open and
// while no camera sees the target; and wherever the main camera's view does not show, since
// the bar is placed by it: inside another camera's frame (the Target View, the radar) or
// under the UI's buttons and dialogs, which the GUI would otherwise draw over.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class Fire;
class TargetBunker;

class HealthBar : public engine::Component {
public:
    engine::Vec2 HealthbarPos; // screen pixels, origin bottom-left
    float HealthWidth = 0;     // pixels: the fill
    float BarWidth = 0;        // pixels: the whole bar
    float BarMillimetres = 9;
    engine::TextureRef HealthTex;
    engine::ObjectRef ActionCam;
    engine::Ref<engine::MeshRenderer> Itself;
    engine::ObjectRef Controller;
    bool ControllerState = false;

    void onFrame() override;
    void onGui(engine::Gui& gui) override;

    // The whole bar's width in pixels: `millimetres` at `dpi`, or where the density is not
    // known, the same share of the screen's height as on a phone.
    static float fullWidth(float dpi, float screenHeight, float millimetres);

private:
    Fire* station();
    engine::Ref<Fire> station_; // the Fire on Controller, looked up again when Controller changes
    engine::ObjectId stationOf_;
    engine::Ref<TargetBunker> health_;
    // The bar's point on screen, and the view and pose it was projected from.
    engine::Vec2 projected_;
    std::uint64_t projectedView_ = 0, projectedPose_ = 0;
};

} // namespace game
