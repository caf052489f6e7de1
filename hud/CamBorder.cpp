#include "hud/CamBorder.h"

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Gui.h"
#include "packs/aircombat/RadarOverlay.h"

namespace game {

void CamBorder::onGui(engine::Gui& gui) {
    engine::SceneObject& root = transform().root().object();
    if (auto* radar = root.getComponentInChildren<aircombat::RadarOverlay>(true); radar && radar->enabled())
        return;
    if (!object().getComponent<engine::Camera>()) return;
    gui.drawTexture(frameRect(gui.screenSize()), Cambrdr);
}

engine::Rect CamBorder::frameRect(engine::Vec2 screen) const {
    const auto* cam = object().getComponent<engine::Camera>();
    if (!cam) return {};
    const engine::Rect px = cam->pixelRect(screen);
    // The viewport's size; its place is the viewport's own, flipped to GUI coordinates (the
    // top-left corner while the viewport is there).
    return {px.x, screen.y - px.y - px.height, px.width, px.height};
}

ENGINE_COMPONENT(CamBorder) {
    t.about("a border over a camera's view, unless the radar is showing");
    ENGINE_FIELD(Cambrdr).about("the border picture");
}

} // namespace game
