// What a mission tells a newcomer of itself: the briefing card it opens with, the live
// readouts of the HUD and the end dialog's report, over the game's own scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TargetBunker.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "flow/MissionReport.h"
#include "hud/MissionReadouts.h"
#include "tests/support/MissionRig.h"

using namespace engine;

namespace {

class MissionHud : public uitest::MissionRig {
public:
    std::string text(const std::string& path) {
        SceneObject* o = at(path);
        const UiText* t = o ? o->getComponent<UiText>() : nullptr;
        return t ? t->text : "(none)";
    }
    void tapView() {
        uitest::tapAt(e.screenSize() * 0.5f, [this](FrameInput in) { frame(std::move(in)); });
    }
};

TEST_F(MissionHud, TheBriefingListsTheMissionsOwnEnemiesAndTheFirstPressClosesIt) {
    struct Case {
        const char* scene;
        const char* left;
        const char* right;
    } cases[] = {
        {"rocketsScene1", "3 BUNKERS\n1 TANK", "1 GUN TURRET"},
        {"rocketsScene2", "3 TANKS\n1 BUNKER\n1 GUN TURRET", "1 ROCKET TURRET\n2 PATROL TANKS"},
        {"rocketsScene3", "3 BUNKERS\n1 TANK", "2 GUN TURRETS\n1 ROCKET TURRET"},
        {"rocketsScene4", "1 WARSHIP\n1 GUNBOAT\n2 PATROL BOATS",
         "2 BUNKERS\n2 GUN TURRETS\n1 ROCKET TURRET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_NO_FATAL_FAILURE(load(c.scene));
        EXPECT_TRUE(active("HUD/Briefing"));
        EXPECT_EQ(text("HUD/Briefing/Targets"), c.left);
        EXPECT_EQ(text("HUD/Briefing/Targets2"), c.right);
        seconds(3);
        EXPECT_TRUE(active("HUD/Briefing")) << "it waits for the player";
    }
    // A press on a control closes it and still does what it pressed.
    const float power = at("HUD/Power/Slider")->getComponent<UiSlider>()->value();
    tap("HUD/Power/Plus");
    EXPECT_FALSE(active("HUD/Briefing"));
    EXPECT_NEAR(at("HUD/Power/Slider")->getComponent<UiSlider>()->value(), power + 0.1f, 1e-4f);
    // A key closes it too (the desktop's controls).
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    FrameInput key;
    key.keysDown.push_back(Key::Space);
    frame(std::move(key));
    EXPECT_FALSE(active("HUD/Briefing"));
}

TEST_F(MissionHud, ReadoutsFollowTheAimTheEnemiesLeftAndTheArmour) {
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    tapView();
    EXPECT_EQ(text("HUD/Power/Slider/Handle/Readout"), "POWER 9.0 / 0\u00b0");
    EXPECT_EQ(text("HUD/TopBar/EnemiesLeft"), "ENEMIES LEFT 5");
    EXPECT_EQ(text("HUD/TopBar/ArmourLabel"), "ARMOUR 100%");

    tap("HUD/Power/Plus");
    hold("HUD/Simple/TurnRight", 10);
    frame();
    const std::string readout = text("HUD/Power/Slider/Handle/Readout");
    EXPECT_EQ(readout.rfind("POWER 9.1 / ", 0), 0u) << readout;
    EXPECT_NE(readout, "POWER 9.1 / 0\u00b0") << "the heading moved with the turn";

    // One enemy gone, a third of the armour lost.
    SceneObject* bunker = e.world().findByName("TargetBunker");
    ASSERT_TRUE(bunker);
    bunker->getComponent<game::TargetBunker>()->Damage(1e6f);
    auto* gun = e.world().findWithTag("Player")->getComponent<game::TargetBunker>();
    gun->Damage(gun->BunkerHealth / 3);
    seconds(0.2);
    EXPECT_EQ(text("HUD/TopBar/EnemiesLeft"), "ENEMIES LEFT 4");
    EXPECT_EQ(text("HUD/TopBar/ArmourLabel"), "ARMOUR 67%");
}

TEST(MissionReadoutsArmour, APercentOfTheStartThatSaysZeroOnlyWhenNothingIsLeft) {
    struct Case {
        float health, start;
        int percent;
    } cases[] = {{250, 250, 100}, {260, 250, 100}, {125, 250, 50}, {0.4f, 250, 1},
                 {0, 250, 0},     {-5, 250, 0},    {10, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(game::armourPercent(c.health, c.start), c.percent) << c.health << " of " << c.start;
}

TEST(MissionReportText, ShotsHitsAccuracyTimeAndCash) {
    EXPECT_EQ(game::MissionReport::textFor(12, 9, 12, 161.4, 900),
              "SHOTS 12 \u00b7 HITS 9 \u00b7 ACCURACY 75%\nTIME 2:41 \u00b7 CASH EARNED +900");
    // Volleys of four: accuracy is of rockets, the shots are volleys.
    EXPECT_EQ(game::MissionReport::textFor(3, 6, 12, 59.6, 600),
              "SHOTS 3 \u00b7 HITS 6 \u00b7 ACCURACY 50%\nTIME 1:00 \u00b7 CASH EARNED +600");
    // Nothing fired (the turret pack's rockets are not counted one by one).
    EXPECT_EQ(game::MissionReport::textFor(0, 0, 0, 0, 0),
              "SHOTS 0 \u00b7 HITS 0 \u00b7 ACCURACY 0%\nTIME 0:00 \u00b7 CASH EARNED +0");
    EXPECT_EQ(game::MissionReport::textFor(2, 3, 0, 10, 300).substr(0, 34),
              "SHOTS 2 \u00b7 HITS 3 \u00b7 ACCURACY 100%");
}

TEST_F(MissionHud, TheEndDialogReportsTheBattleWon) {
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    tapView();
    // Two shots that strike an enemy, one that does not, then the rest of the field cleared.
    auto* report = at("controller")->getComponent<game::MissionReport>();
    ASSERT_TRUE(report);
    seconds(1.5);
    tap("HUD/FireButton");
    seconds(12);
    EXPECT_EQ(report->Rockets, 1);
    for (SceneObject* o : e.world().findAllWithTag("Enemy"))
        o->getComponent<game::TargetBunker>()->Damage(1e6f);
    seconds(0.5);
    ASSERT_TRUE(active("controller/Complete"));
    const std::string shown = text("controller/Complete/Panel/Report");
    EXPECT_EQ(shown.rfind("SHOTS 1 \u00b7 HITS ", 0), 0u) << shown;
    // All the cash of the mission (it started with none): the hits' pay and the win's rewards.
    const int cash = e.prefs().getInt("cash", 0);
    EXPECT_GT(cash, 0);
    EXPECT_NE(shown.find("CASH EARNED +" + std::to_string(cash)), std::string::npos) << shown;
    EXPECT_EQ(text("controller/Complete/Panel/Stars/Why2"), "10 SHOTS OR FEWER");
}

} // namespace
