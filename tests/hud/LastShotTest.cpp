// The aiming help in a mission: a marker where the player's last rocket struck, kept until the
// next launch, and the power and heading of the last shot beside the power slider.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/RocketLaunch.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "flow/MainMenuController.h"
#include "hud/LastShot.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

class LastShotTest : public ::testing::Test {
public:
    void SetUp() override {
        e.setPhysics(makeBulletPhysics());
        ASSERT_EQ(e.scenes().loadBuildList(), "");
        ASSERT_EQ(e.scenes().loadNow("rocketsScene1"), "");
        e.frame(kDt);
        shot = e.world().findByPath("HUD")->getComponent<game::LastShot>();
        ASSERT_NE(shot, nullptr);
    }

    static constexpr double kDt = 1.0 / 60;
    SceneObject* at(const std::string& path) { return e.world().findByPath(path); }
    bool active(const std::string& path) {
        SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    void fire() {
        SceneObject* button = at("HUD/FireButton");
        e.queueUiPress(button->ref(), true);
        e.frame(kDt);
        e.queueUiPress(button->ref(), false);
        e.frame(kDt);
    }
    // Steps until `done` holds, remembering where the player's rocket last was.
    bool until(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kDt) {
            if (done()) return true;
            if (SceneObject* r = e.world().findWithTag("Rocket")) rocketAt = r->transform().position();
            e.frame(kDt);
        }
        return done();
    }
    bool markerShown() { return shot->marker() && shot->marker()->activeInHierarchy(); }
    std::string label() { return at("HUD/Power/LastShot/Text")->getComponent<UiText>()->text; }

    std::unique_ptr<Engine> eOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    Engine& e = *eOwner;
    game::LastShot* shot = nullptr;
    Vec3 rocketAt;
};

TEST_F(LastShotTest, MarksTheStrikeKeepsItAndMovesItWithTheNextShot) {
    EXPECT_FALSE(active("HUD/Power/LastShot")) << "nothing to show before the first shot";
    EXPECT_EQ(shot->marker(), nullptr);

    fire();
    ASSERT_TRUE(e.world().findWithTag("Rocket"));
    EXPECT_TRUE(active("HUD/Power/LastShot"));
    EXPECT_EQ(label(), "Last: 9.0 / 0\u00b0") << "the slider's 9, straight ahead";
    ASSERT_TRUE(until([&] { return markerShown(); }, 12));
    const Vec3 first = shot->marker()->transform().position();
    EXPECT_LT(distance(first, rocketAt), 4) << "at the strike";
    EXPECT_GT(first.z, 20) << "down range";

    // It stays after the rocket, the explosion and the action camera have gone.
    ASSERT_TRUE(until([&] { return !active("ActionCam"); }, 6));
    for (int i = 0; i < 120; ++i) e.frame(kDt);
    EXPECT_TRUE(markerShown());
    EXPECT_LT(distance(shot->marker()->transform().position(), first), 1e-4f);

    // A shorter shot, turned a little: the marker goes at the launch and returns at the new strike.
    at("HUD/Power/Slider")->getComponent<UiSlider>()->setValue(6);
    fire();
    EXPECT_FALSE(markerShown()) << "hidden once the next rocket leaves";
    EXPECT_EQ(label(), "Last: 6.0 / 0\u00b0");
    ASSERT_TRUE(until([&] { return markerShown(); }, 12));
    const Vec3 second = shot->marker()->transform().position();
    EXPECT_LT(distance(second, rocketAt), 4);
    EXPECT_LT(second.z, first.z - 5) << "less power, a shorter shot";
}

TEST_F(LastShotTest, RocketsThePlayerDidNotAimMoveNothing) {
    fire();
    ASSERT_TRUE(until([&] { return markerShown(); }, 12));
    const Vec3 marked = shot->marker()->transform().position();
    // An enemy's rocket, or one of the gun's own automatic volleys, is no volley the player launched.
    SceneObject& stranger = e.world().createObject("EnemyRocket");
    game::announceStrike(e.world(), stranger, {.point = {5, 0, 5}});
    game::announceRocket(e.world(), stranger); // not part of a hand-aimed volley either
    game::announceStrike(e.world(), stranger, {.point = {6, 0, 6}});
    EXPECT_LT(distance(shot->marker()->transform().position(), marked), 1e-4f);
    EXPECT_EQ(label(), "Last: 9.0 / 0\u00b0");
}

TEST(LastShotLabel, PowerInTheSlidersUnitsAndHeadingAsThePlayerReadsThem) {
    struct Case {
        float power;
        Vec3 forward;
        const char* text;
    } cases[] = {
        {9, {0, 0.3f, 1}, "Last: 9.0 / 0\u00b0"},    {4.96f, {0.2126f, 0.5f, 1}, "Last: 5.0 / 12\u00b0"},
        {2.5f, {-1, 0, 0}, "Last: 2.5 / -90\u00b0"}, {15, {-0.0001f, 0, -1}, "Last: 15.0 / 180\u00b0"},
        {0, {0, 1, 0}, "Last: 0.0 / 0\u00b0"}, // straight up has no heading
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::LastShot::labelFor(c.power, game::LastShot::headingOf(c.forward)), c.text) << c.text;
}

} // namespace
