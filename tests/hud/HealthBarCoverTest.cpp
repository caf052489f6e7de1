// Target health bars are placed by the main camera and drawn after the UI, so they must keep
// to where the main camera's view is what the player sees: never inside another camera's
// frame (the Target View, the radar) and never over a dialog that covers the mission.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/TargetBunker.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiSystem.h"
#include "hud/HealthBar.h"
#include "tests/support/MissionRig.h"

using namespace engine;

namespace {

class HealthBarCover : public uitest::MissionRig {
public:
    void SetUp() override {
        MissionRig::SetUp();
        ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
        closeBriefing();
        e.world().findComponents(bars);
        ASSERT_FALSE(bars.empty());
    }
    // The mission opens with its briefing card over the battlefield, and no bar over the card;
    // the first press closes it.
    void closeBriefing() {
        ASSERT_TRUE(active("HUD/Briefing"));
        uitest::tapAt(e.screenSize() * 0.5f, [this](FrameInput in) { frame(std::move(in)); });
        ASSERT_FALSE(active("HUD/Briefing"));
    }
    // A frame after the renderer's culling, which headless runs have not: the bars show only
    // for targets some camera sees.
    void look() {
        MeshRenderer::updateVisibility(e.world(), e.screenSize());
        frame();
    }
    // The GUI rectangle of a bar drawn in the last frame, if it was drawn.
    const Gui::TextureDraw* drawOf(const game::HealthBar& bar) {
        for (const Gui::TextureDraw& d : e.gui().textureDraws())
            if (d.texture == bar.HealthTex &&
                std::fabs(d.rect.x + d.rect.width * 0.5f - bar.HealthbarPos.x) < 0.01f)
                return &d;
        return nullptr;
    }
    int drawn() {
        int n = 0;
        for (const game::HealthBar* b : bars) n += drawOf(*b) != nullptr;
        return n;
    }
    // A viewport in GUI coordinates (origin top-left).
    Rect gui(Rect r) const { return {r.x, e.screenSize().y - r.y - r.height, r.width, r.height}; }
    // Moves a bar's target so that the main camera sees its bar point at a screen point
    // (pixels, origin bottom-left), 40 m away.
    void placeAt(game::HealthBar& bar, Vec2 screen) {
        const Camera& cam = *Camera::main(e.world());
        const Rect r = cam.pixelRect();
        const float t = std::tan(cam.fieldOfView * 0.5f * kDegToRad), d = 40;
        const float nx = (screen.x - r.x) / r.width * 2 - 1, ny = (screen.y - r.y) / r.height * 2 - 1;
        const Transform& c = cam.transform();
        const Vec3 p = c.position() + c.forward() * d +
                       c.right() * (nx * d * t * cam.aspect(e.screenSize())) + c.up() * (ny * d * t);
        bar.transform().root().setPosition(p - Vec3{0, 0.1f, 0});
    }

    std::vector<game::HealthBar*> bars;
};

} // namespace

TEST_F(HealthBarCover, ABarIsHiddenInsideAnotherCamerasFrameAndShownOutsideIt) {
    seconds(0.5);
    look();
    ASSERT_GT(drawn(), 0) << "bars show over the battlefield";
    game::HealthBar& bar = *bars[0];
    struct Case {
        const char* frame;
        const char* camera;
    };
    const Case cases[] = {{"Target View", "PlayerGun/First Person Controls/Player/TopViewCam"},
                          {"radar", "RadarCam/Lens"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const Camera* other = at(c.camera)->getComponent<Camera>();
        ASSERT_TRUE(other && other->enabled() && at(c.camera)->activeInHierarchy());
        const Rect view = other->pixelRect();
        ASSERT_GT(view.width, 0);
        placeAt(bar, {view.x + view.width * 0.5f, view.y + view.height * 0.5f});
        look();
        look();
        ASSERT_NEAR(bar.HealthbarPos.x, view.x + view.width * 0.5f, 1) << "the bar point is in the frame";
        ASSERT_NEAR(bar.HealthbarPos.y, view.y + view.height * 0.5f, 1);
        EXPECT_EQ(drawOf(bar), nullptr);
        for (const game::HealthBar* b : bars)
            if (const Gui::TextureDraw* d = drawOf(*b)) {
                EXPECT_FALSE(d->rect.overlaps(gui(view)));
            }

        // Straddling the frame's edge is inside it too; clear of it, the bar shows.
        placeAt(bar, {view.x - 2, view.y + view.height * 0.5f});
        look();
        EXPECT_EQ(drawOf(bar), nullptr) << "half over the frame";
        placeAt(bar, {view.x - bar.BarWidth, view.y + view.height * 0.5f});
        look();
        EXPECT_NE(drawOf(bar), nullptr) << "beside the frame";
    }
}

TEST_F(HealthBarCover, NoBarIsDrawnOverTheBriefingCard) {
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    e.world().findComponents(bars);
    seconds(0.5);
    look();
    ASSERT_TRUE(active("HUD/Briefing"));
    const auto card = UiSystem::screenRectOf(e.world(), *at("HUD/Briefing"), e.screenSize());
    ASSERT_TRUE(card);
    const int shown = drawn();
    for (const game::HealthBar* b : bars)
        if (const Gui::TextureDraw* d = drawOf(*b)) {
            EXPECT_FALSE(d->rect.overlaps(gui(*card)));
        }
    ASSERT_NO_FATAL_FAILURE(closeBriefing());
    look();
    EXPECT_GT(drawn(), shown) << "the card lay over some of the targets, whose bars show once it is closed";
}

TEST_F(HealthBarCover, NoBarIsDrawnOverThePauseOrTheEndDialog) {
    struct Case {
        const char* dialog;
        void (*open)(HealthBarCover&);
    };
    const Case cases[] = {
        {"controller/PauseMenu", [](HealthBarCover& t) { t.tap("HUD/TopBar/PauseButton"); }},
        {"controller/GameOver",
         [](HealthBarCover& t) { t.at("PlayerGun")->getComponent<game::TargetBunker>()->Damage(1e6f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
        ASSERT_NO_FATAL_FAILURE(closeBriefing());
        e.world().findComponents(bars);
        seconds(0.5);
        look();
        ASSERT_GT(drawn(), 0);
        c.open(*this);
        seconds(0.5);
        look();
        ASSERT_TRUE(active(c.dialog));
        EXPECT_EQ(drawn(), 0);
    }
}
