/*
 * Projects a point just above the target's root to the screen each frame and draws a bar centred
 * on it in the GUI pass. The frame step also copies the station's radar state, which the drawing
 * step uses to hide the bar.
 */
#include "hud/HealthBar.h"

#include "artillery/Fire.h"
#include "engine/render/Camera.h"
#include "engine/core/ComponentType.h"
#include "engine/ui/Gui.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/World.h"
#include "targets/TargetBunker.h"

namespace game {

void HealthBar::onFrame() {
    const engine::Vec3 p = transform().root().position() + engine::Vec3{0, 0.1f, 0};
    if (engine::Camera* cam = engine::Camera::main(world())) {
        engine::Vec3 s = cam->worldToScreenPoint(p);
        HealthbarPos = {s.x, s.y};
    }
    if (engine::SceneObject* c = Controller.get())
        if (Fire* station = c->getComponent<Fire>()) ControllerState = station->RadarState;
}

void HealthBar::onGui(engine::Gui& gui) {
    auto* health = object().getComponent<TargetBunker>();
    if (!health) return;
    const float w = gui.screenWidth(), h = gui.screenHeight();
    // Scales with the screen width: a health of 100 on a screen 1000 pixels wide gives 15 pixels.
    // It is set before the checks below, so the field stays current while the bar is hidden.
    HealthWidth = health->BunkerHealth * w * 0.00015f;
    if (engine::SceneObject* cam = ActionCam.get(); cam && cam->activeInHierarchy()) return;
    engine::MeshRenderer* model = Itself.get();
    if (!model || !model->isVisible() || ControllerState) return;
    // Screen y runs up and GUI y runs down, hence the subtraction from h: with h 1000 and y 600
    // the bar's top is at 1000 - 600 - 55 = 345.
    gui.drawTexture({HealthbarPos.x - HealthWidth * 0.5f, h - HealthbarPos.y - 0.055f * h, HealthWidth, 0.009f * h},
                    HealthTex);
}

ENGINE_COMPONENT(HealthBar) {
    ENGINE_FIELD(HealthbarPos);
    ENGINE_FIELD(HealthWidth).unit("pixels").about("current bar width");
    ENGINE_FIELD(HealthTex);
    ENGINE_FIELD(ActionCam);
    ENGINE_FIELD(Itself);
    ENGINE_FIELD(Controller);
    ENGINE_FIELD(ControllerState);
}

} // namespace game
