#include "hud/CamBorder.h"

#include "engine/render/Camera.h"
#include "engine/core/ComponentType.h"
#include "engine/ui/Gui.h"
#include "engine/core/SceneObject.h"
#include "packs/aircombat/RadarOverlay.h"

namespace game {

void CamBorder::onGui(engine::Gui& gui) {
    engine::SceneObject& root = transform().root().object();
    if (auto* radar = root.getComponentInChildren<aircombat::RadarOverlay>(true); radar && radar->enabled()) return;
    auto* cam = object().getComponent<engine::Camera>();
    if (!cam) return;
    const engine::Rect px = cam->pixelRect(gui.screenSize());
    const float w = px.width / gui.screenWidth() * gui.screenWidth();
    const float h = px.height / gui.screenHeight() * gui.screenHeight();
    // Always from the top-left corner, whatever the viewport's own offset.
    gui.drawTexture({0, 0, w, h}, Cambrdr);
}

ENGINE_COMPONENT(CamBorder) { ENGINE_FIELD(Cambrdr); }

} // namespace game
