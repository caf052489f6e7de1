#include "hud/HealthBar.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/Fire.h"
#include "common/TargetBunker.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiSystem.h"
#include "hud/MissionBriefing.h"

namespace game {

namespace {
const engine::TextureRef kTrack{"builtin:white"};
} // namespace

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
    Covers() {
        rects.reserve(32);
        scratch.reserve(32);
    }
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
        // The briefing card lets presses through, but the bars would still be drawn over it.
        if (const MissionBriefing* b = world.findComponent<MissionBriefing>())
            if (const engine::SceneObject* card = b->Card.get())
                if (auto r = engine::UiSystem::screenRectOf(world, *card, screen)) c.rects.push_back(*r);
    }
    const engine::Rect fromBottom{r.x, screen.y - r.y - r.height, r.width, r.height};
    for (const engine::Rect& o : c.rects)
        if (fromBottom.overlaps(o)) return true;
    return false;
}
} // namespace

void HealthBar::onGui(engine::Gui& gui) {
    engine().classWide<Covers>(); // made in the scene's first frame, not when a bar first shows
    if (!health_.exists()) health_ = object().getComponent<TargetBunker>();
    TargetBunker* health = health_.get();
    if (!health) return;
    const float h = gui.screenHeight();
    BarWidth = fullWidth(engine().dpi(), h, BarMillimetres);
    const float most = std::max(health->BunkerHealthMAX, health->BunkerHealth);
    HealthWidth = most > 0 ? BarWidth * std::clamp(health->BunkerHealth / most, 0.0f, 1.0f) : 0;
    if (gui.pass() != engine::GuiPassKind::Repaint) return; // only the repaint pass draws
    if (engine::SceneObject* cam = ActionCam.get(); cam && cam->activeInHierarchy()) return;
    engine::MeshRenderer* model = Itself.get();
    if (!model || !model->isVisible() || ControllerState) return;
    // The whole bar is the track; the fill is the share of health left, from its left end.
    const float high = std::max(BarWidth * 0.16f, 4.0f);
    const engine::Rect track{HealthbarPos.x - BarWidth * 0.5f, h - HealthbarPos.y - 0.055f * h, BarWidth,
                             high};
    if (coveredOnScreen(world(), track)) return;
    gui.drawTexture(track, kTrack, {0.05f, 0.05f, 0.06f}, 0.7f);
    const float inset = std::max(1.0f, high * 0.15f);
    gui.drawTexture(
        {track.x + inset, track.y + inset, std::max(HealthWidth - 2 * inset, 0.0f), high - 2 * inset},
        HealthTex);
}

float HealthBar::fullWidth(float dpi, float screenHeight, float millimetres) {
    // Unknown density (a desktop window): as wide as a finger-sized button on a canvas laid
    // out for 720 units up, which is 9 mm on the phones the canvases are made for.
    if (!(dpi > 0)) return screenHeight * (96.0f / 720.0f) * (millimetres / 9.0f);
    return millimetres * dpi / 25.4f;
}

ENGINE_COMPONENT(HealthBar) {
    t.about("a health bar floating above a target, filled by the share of health left");
    ENGINE_FIELD(HealthbarPos).about("screen point above the target, in pixels from the bottom-left");
    ENGINE_FIELD(HealthWidth).unit("pixels").about("width of the health left, the bar's fill");
    ENGINE_FIELD(BarWidth).unit("pixels").about("width of the whole bar, full health");
    ENGINE_FIELD(BarMillimetres).atLeast(1).unit("mm").about("width of the whole bar on the screen");
    ENGINE_FIELD(HealthTex).about("the bar's picture");
    ENGINE_FIELD(ActionCam).about("the action-camera object; the bar hides while it runs");
    ENGINE_FIELD(Itself).about("the target's visible model; the bar shows only while a camera sees it");
    ENGINE_FIELD(Controller).about("the object with the fire control station, whose radar hides the bar");
    ENGINE_FIELD(ControllerState).about("the radar is open (so the bar hides)");
}

} // namespace game
