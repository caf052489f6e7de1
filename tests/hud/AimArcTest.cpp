// The dotted flight arc: off until the player switches it on in the settings, then from the
// launch point to where the target view says the rocket lands, and out of the way while a
// launch is watched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/Fire.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "flow/MainMenuController.h"
#include "hud/AimArc.h"
#include "tests/support/MissionRig.h"

using namespace engine;

namespace {

class AimArcTest : public uitest::MissionRig {
public:
    std::vector<SceneObject*> shownDots() {
        std::vector<SceneObject*> out;
        if (SceneObject* arc = at("AimArc"))
            for (Transform* c : arc->transform().children())
                if (c->object().activeInHierarchy()) out.push_back(&c->object());
        return out;
    }
};

} // namespace

TEST(AimArcPoints, FollowTheFlightDownToTheGround) {
    std::vector<Vec3> pts;
    // Level from 4.905 m at 10 m/s along x: down after 1 s, 10 m on.
    game::AimArc::arc({0, 4.905f, 0}, {10, 0, 0}, 9.81f, 0, 4, pts);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_NEAR(pts[0].x, 2.5f, 1e-4f);
    EXPECT_NEAR(pts[0].y, 4.905f - 0.5f * 9.81f * 0.0625f, 1e-4f);
    EXPECT_NEAR(pts[3].x, 10, 1e-3f);
    EXPECT_NEAR(pts[3].y, 0, 1e-3f);
    // A ground it never comes down to (above its highest point), or no gravity: no arc.
    game::AimArc::arc({0, 0, 0}, {1, 1, 0}, 9.81f, 5, 4, pts);
    EXPECT_TRUE(pts.empty());
    game::AimArc::arc({0, 0, 0}, {1, 1, 0}, 0, -1, 4, pts);
    EXPECT_TRUE(pts.empty());
}

TEST_F(AimArcTest, OffByDefault) {
    load("rocketsScene1");
    seconds(0.5);
    EXPECT_TRUE(shownDots().empty());
}

TEST_F(AimArcTest, SwitchedOnItRunsFromTheLaunchPointToTheTargetViewsPointAndHidesInFlight) {
    e.prefs().setInt("aimArc", 1);
    load("rocketsScene1");
    auto& fire = *e.world().findWithTag("Controller")->getComponent<game::Fire>();
    for (float along : {0.1f, 0.5f, 0.9f}) {
        fire.FirePower->setNormalizedValue(along);
        seconds(0.1);
        const std::vector<SceneObject*> dots = shownDots();
        ASSERT_FALSE(dots.empty());
        const Vec3 first = dots.front()->transform().position(), last = dots.back()->transform().position();
        const Vec3 from = fire.FirePos->position(), to = fire.RayHitPoint;
        // The first dot is a little way out of the tube, the last one on the target view's point.
        EXPECT_LT(distance(first, from), distance(from, to) / 10 + 1) << along;
        EXPECT_LT(std::hypot(last.x - to.x, last.z - to.z), 0.5f) << along;
        EXPECT_NEAR(last.y, 0, 0.1f);
    }
    tap("HUD/FireButton");
    EXPECT_TRUE(fire.ActionCam->activeInHierarchy());
    EXPECT_TRUE(shownDots().empty());
}

TEST_F(AimArcTest, NoDotShowsThroughTheTopBar) {
    e.prefs().setInt("aimArc", 1);
    load("rocketsScene1");
    tap("HUD/Power/Plus"); // the first press closes the briefing
    auto& fire = *e.world().findWithTag("Controller")->getComponent<game::Fire>();
    // The highest arc: full power, the barrel raised all the way.
    fire.FirePower->setNormalizedValue(1);
    hold("HUD/Simple/Raise", 60);
    seconds(0.1);
    const auto bar = UiSystem::screenRectOf(e.world(), *at("HUD/TopBar"), e.screenSize());
    ASSERT_TRUE(bar);
    const Camera& cam = *Camera::main(e.world());
    const std::vector<SceneObject*> dots = shownDots();
    ASSERT_FALSE(dots.empty());
    EXPECT_LT(dots.size(), std::size_t(at("AimArc")->getComponent<game::AimArc>()->Dots))
        << "the top of this arc is under the bar";
    for (const SceneObject* d : dots) {
        const Vec3 p = cam.worldToScreenPoint(d->transform().position(), e.screenSize());
        EXPECT_FALSE(bar->contains({p.x, p.y})) << "a dot at " << p.x << ", " << p.y;
    }
}

TEST_F(AimArcTest, TheSettingsPanelSwitchesIt) {
    load("MainMenu");
    frame();
    tap("Canvas/Main/Settings");
    auto label = [&] { return at("Canvas/Settings/Panel/AimArc/Label")->getComponent<UiText>()->text; };
    EXPECT_EQ(label(), "Aim arc: Off");
    tap("Canvas/Settings/Panel/AimArc");
    EXPECT_EQ(e.prefs().getInt("aimArc", -1), 1);
    EXPECT_EQ(label(), "Aim arc: On");
    tap("Canvas/Settings/Panel/AimArc");
    EXPECT_EQ(e.prefs().getInt("aimArc", -1), 0);
    EXPECT_EQ(label(), "Aim arc: Off");
}

TEST_F(AimArcTest, TheSettingsPanelCyclesTheLeadAid) {
    // The missions' own choice (on in the first two), on everywhere, off everywhere.
    load("MainMenu");
    frame();
    tap("Canvas/Main/Settings");
    auto label = [&] { return at("Canvas/Settings/Panel/LeadAid/Label")->getComponent<UiText>()->text; };
    EXPECT_EQ(label(), "Lead: Missions 1-2");
    const struct {
        int stored;
        const char* shown;
    } steps[] = {{1, "Lead aid: On"}, {0, "Lead aid: Off"}, {-1, "Lead: Missions 1-2"}};
    for (const auto& s : steps) {
        tap("Canvas/Settings/Panel/LeadAid");
        EXPECT_EQ(e.prefs().getInt("leadAid", -9), s.stored);
        EXPECT_EQ(label(), s.shown);
    }
}
