#include "hud/HealthBar.h"

#include <cstdint>
#include <vector>

#include "artillery/Fire.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiSystem.h"
#include "targets/TargetBunker.h"

namespace game {

Fire* HealthBar::station() {
    Fire* s = station_.get();
    if (!s || stationOf_ != Controller.id()) {
        engine::SceneObject* c = Controller.get();
        s = c ? c->getComponent<Fire>() : nullptr;
        station_ = s;
        stationOf_ = Controller.id();
    }
    return s;
}

void HealthBar::onFrame() {
    if (engine::Camera* cam = engine::Camera::main(world())) {
        // The point projected last stands while the view and the bar's pose stand: a move of
        // the target's root reaches the bar's own transform, which is read here to be counted.
        const engine::Vec2 screen = engine().screenSize();
        const std::uint64_t view = cam->viewSerial(screen);
        engine::Transform& t = transform();
        if (view != projectedView_ || t.poseChanges() != projectedPose_ ||
            cam->viewport.id() != engine::ObjectId{}) {
            const engine::Vec3 p = t.root().position() + engine::Vec3{0, 0.1f, 0};
            const engine::Vec3 s = cam->worldToScreenPoint(p, screen);
            projected_ = {s.x, s.y};
            (void)t.position();
            projectedPose_ = t.poseChanges();
            projectedView_ = view;
        }
        HealthbarPos = projected_;
    }
    if (Fire* s = station()) ControllerState = s->RadarState;
}

namespace {
// What lies over the main camera's view, gathered once a frame for every bar (pixels, origin
// bottom-left): the viewports of the cameras drawn after it and the UI's pointer surfaces.
struct Covers {
    std::uint64_t frame = ~std::uint64_t(0);
    engine::Vec2 screen;
    std::vector<engine::Rect> rects, scratch;
};

// Whether a GUI rectangle (pixels, origin top-left) lies on something drawn over the main
// camera's view this frame.
bool coveredOnScreen(const engine::World& world, const engine::Rect& r) {
    engine::Engine& e = world.engine();
    Covers& c = e.classWide<Covers>();
    const engine::Vec2 screen = e.screenSize();
    if (c.frame != e.clock().frame() || !(c.screen == screen)) {
        c.frame = e.clock().frame();
        c.screen = screen;
        c.rects.clear();
        if (const engine::Camera* cam = engine::Camera::main(world)) cam->viewportsOver(screen, c.rects);
        engine::UiSystem::pointerSurfaces(world, screen, c.scratch);
        c.rects.insert(c.rects.end(), c.scratch.begin(), c.scratch.end());
    }
    const engine::Rect fromBottom{r.x, screen.y - r.y - r.height, r.width, r.height};
    for (const engine::Rect& o : c.rects)
        if (fromBottom.overlaps(o)) return true;
    return false;
}
} // namespace

void HealthBar::onGui(engine::Gui& gui) {
    if (!health_.exists()) health_ = object().getComponent<TargetBunker>();
    TargetBunker* health = health_.get();
    if (!health) return;
    const float w = gui.screenWidth(), h = gui.screenHeight();
    HealthWidth = health->BunkerHealth * w * 0.00015f;
    if (gui.pass() != engine::GuiPassKind::Repaint) return; // only the repaint pass draws
    if (engine::SceneObject* cam = ActionCam.get(); cam && cam->activeInHierarchy()) return;
    engine::MeshRenderer* model = Itself.get();
    if (!model || !model->isVisible() || ControllerState) return;
    const engine::Rect bar{HealthbarPos.x - HealthWidth * 0.5f, h - HealthbarPos.y - 0.055f * h, HealthWidth,
                           0.009f * h};
    if (coveredOnScreen(world(), bar)) return;
    gui.drawTexture(bar, HealthTex);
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
