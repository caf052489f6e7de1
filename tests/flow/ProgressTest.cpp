// What a player keeps and is taught: stars for each won mission (the best kept and shown on
// the mission select), the guided first shot of mission 1, and the store that shows a buy's
// balance at once, frames the gun shown and offers a rewarded video.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/TargetBunker.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "flow/MissionStars.h"
#include "flow/Pause.h"
#include "flow/StarRow.h"
#include "hud/FirstShotGuide.h"
#include "hud/LastShot.h"
#include "packs/weapons/MouseClickController.h"
#include "packs/weapons/RocketTurret.h"
#include "tests/support/MissionRig.h"

using namespace engine;

namespace {

class Progress : public uitest::MissionRig {
public:
    int pref(const char* key) { return e.prefs().getInt(key, 0); }
    // Every enemy left gets what destroys it, as the rest of a won battle would.
    void winTheRest() {
        for (SceneObject* o : e.world().findAllWithTag("Enemy")) o->sendMessage("Damage", 1e6f);
        ASSERT_TRUE(until([&] { return game::Pause::statics(e).MissionComplete; }, 2));
        frame();
    }
    game::TargetBunker& gun() { return *at("PlayerGun")->getComponent<game::TargetBunker>(); }
    game::StarRow& row(const std::string& path) { return *at(path)->getComponent<game::StarRow>(); }
    void fireAndWait() {
        tap("HUD/FireButton");
        ASSERT_TRUE(until([&] { return !active("ActionCam"); }, 25));
    }
};

TEST(MissionStarsRule, OneForTheWinOneForShotsOneForArmour) {
    struct Case {
        int shots, par;
        float armour;
        int stars;
    } cases[] = {
        {3, 10, 1.0f, 3},  {10, 10, 0.5f, 3}, // at par and at half armour still count
        {11, 10, 0.9f, 2}, {4, 10, 0.49f, 2}, {30, 10, 0.1f, 1}, {0, 0, 0.0f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::MissionStars::starsFor(c.shots, c.par, c.armour), c.stars)
            << c.shots << " " << c.armour;
}

TEST_F(Progress, AWonMissionKeepsItsBestStarsAndTheMissionSelectShowsThem) {
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    fireAndWait();
    EXPECT_EQ(at("controller")->getComponent<game::MissionStars>()->Shots, 1);
    winTheRest();
    ASSERT_TRUE(active("controller/Complete/Panel/Stars"));
    EXPECT_EQ(row("controller/Complete/Panel/Stars").shown(), 3) << "one shot, the armour whole";
    EXPECT_EQ(at("controller/Complete/Panel/Stars/S3")->getComponent<UiImage>()->sprite.name,
              "textures/ui/star_on.png");
    EXPECT_EQ(pref("stars1"), 3);

    // A worse win shows its own stars and keeps the best.
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    gun().BunkerHealth = gun().BunkerHealthMAX * 0.3f;
    winTheRest();
    EXPECT_EQ(row("controller/Complete/Panel/Stars").shown(), 2);
    EXPECT_EQ(pref("stars1"), 3);

    // A lost mission wins none, even when the last enemy goes after the gun.
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene2"));
    at("PlayerGun")->sendMessage("Damage", 1e6f);
    frame();
    ASSERT_TRUE(game::Pause::statics(e).Gameover);
    winTheRest();
    EXPECT_EQ(pref("stars2"), 0);

    e.prefs().setInt("stars3", 1);
    ASSERT_NO_FATAL_FAILURE(load("Levels"));
    frame();
    const int expected[4] = {3, 0, 1, 0};
    for (int m = 1; m <= 4; ++m) {
        const std::string path = "Canvas/Cards/Stars" + std::to_string(m);
        EXPECT_EQ(row(path).shown(), expected[m - 1]) << path;
        EXPECT_EQ(at(path + "/S1")->getComponent<UiImage>()->sprite.name,
                  expected[m - 1] ? "textures/ui/star_on.png" : "textures/ui/star_off.png");
    }
}

// A win pays its first-win reward once and each star above the mission's best so far; a
// replay that does no better pays only its hits.
TEST_F(Progress, AWinPaysItsFirstWinRewardOnceAndEachNewStar) {
    struct Case {
        const char* what;
        float armour; // share of the gun's armour at the win
        int earned;   // beside the hits
    } cases[] = {
        {"first win, two stars (no shot fired: at par)", 0.3f, 1000 + 2 * 250},
        {"the same again", 0.3f, 0},
        {"a third star", 1.0f, 250},
        {"worse than the best", 0.3f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
        gun().BunkerHealth = gun().BunkerHealthMAX * c.armour;
        const int cash = pref("cash");
        winTheRest();
        EXPECT_EQ(at("controller")->getComponent<game::MissionStars>()->Earned, c.earned);
        EXPECT_EQ(pref("cash") - cash, c.earned) << "no hit was fired";
    }
}

// A save from before stars held only "Unlockedmissions": the missions below it were won, so
// they show a star, a replay of one is no first win, and nobody is guided through a first shot.
TEST_F(Progress, AnOldSaveCountsTheMissionsItWonAndSkipsTheGuide) {
    e.prefs().setInt("Unlockedmissions", 3);
    ASSERT_NO_FATAL_FAILURE(load("Levels"));
    const int expected[4] = {1, 1, 0, 0};
    for (int m = 1; m <= 4; ++m)
        EXPECT_EQ(row("Canvas/Cards/Stars" + std::to_string(m)).shown(), expected[m - 1]) << m;

    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    EXPECT_FALSE(active("HUD/Guide/Turn")) << "a veteran is not guided";
    gun().BunkerHealth = gun().BunkerHealthMAX * 0.3f;
    winTheRest();
    EXPECT_EQ(at("controller")->getComponent<game::MissionStars>()->Earned, 250)
        << "only the star above the one it had";
    EXPECT_EQ(pref("stars1"), 2);
    EXPECT_EQ(pref("stars2"), 1);
}

// Every control's shot counts, once a press: the touch button, the space key, and the turrets'
// fire button of the advanced scheme (two turrets launching together are one shot).
TEST_F(Progress, StarsCountEveryShotWhateverControlFiredIt) {
    struct Case {
        const char* control;
        int scheme; // the "control" preference
        std::function<void(Progress&)> fire;
    };
    const Case cases[] = {
        {"touch", 1, [](Progress& t) { t.tap("HUD/FireButton"); }},
        {"desktop", 1,
         [](Progress& t) {
             FrameInput in;
             in.keysDown = {Key::Space};
             t.frame(std::move(in));
         }},
        {"advanced", 0,
         [](Progress& t) {
             auto* mouse = t.e.world().findComponent<packs::MouseClickController>();
             ASSERT_NE(mouse, nullptr);
             t.tapScreen({640, 300}); // the field ahead
             auto aimed = [&] {
                 for (const auto& turret : mouse->availableTurrets)
                     if (!turret->isAimingAtTarget()) return false;
                 return true;
             };
             ASSERT_EQ(mouse->availableTurrets.size(), 2u);
             ASSERT_TRUE(t.until(aimed, 20));
             t.tap("HUD/TurretFire");
             for (const auto& turret : mouse->availableTurrets)
                 EXPECT_TRUE(turret->needsReloading()) << "both launched";
         }},
    };
    for (const Case& c : cases) {
        e.prefs().setInt("control", c.scheme);
        ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
        auto* stars = at("controller")->getComponent<game::MissionStars>();
        ASSERT_NO_FATAL_FAILURE(c.fire(*this));
        EXPECT_TRUE(active("ActionCam")) << c.control;
        EXPECT_EQ(stars->Shots, 1) << c.control;
        ASSERT_TRUE(until([&] { return !active("ActionCam"); }, 25)) << c.control;
        EXPECT_EQ(stars->Shots, 1) << c.control << ": the flight adds nothing";
    }
}

TEST_F(Progress, TheFirstShotIsGuidedUntilTheFirstHitOnlyInMissionOne) {
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    auto* guide = at("HUD")->getComponent<game::FirstShotGuide>();
    auto shown = [&] {
        std::string s;
        for (const char* h : {"Turn", "Power", "Fire"})
            if (active(std::string("HUD/Guide/") + h)) s += h;
        return s;
    };
    EXPECT_EQ(shown(), "Turn");
    hold("HUD/Simple/TurnLeft", 20);
    EXPECT_EQ(shown(), "Power") << "turned: the slider next";
    uitest::tap(
        e, "HUD/Power/Slider", [this](FrameInput in) { frame(std::move(in)); }, 0.7f);
    EXPECT_EQ(shown(), "Fire");
    tap("HUD/FireButton");
    EXPECT_EQ(shown(), "") << "nothing over the flight";
    ASSERT_TRUE(until([&] { return guide->step() != game::FirstShotGuide::Flying; }, 25));
    EXPECT_EQ(shown(), "Turn") << "a miss: aim again";
    EXPECT_EQ(pref("firstShotGuided"), 0);

    // A target where that rocket came down, and the same shot: the first hit ends the guide.
    ASSERT_TRUE(until([&] { return !active("ActionCam"); }, 6));
    const Vec3 landed = at("HUD")->getComponent<game::LastShot>()->marker()->transform().position();
    at("TargetBunker")->transform().setPosition({landed.x, 0, landed.z});
    tap("HUD/FireButton");
    ASSERT_TRUE(until([&] { return guide->step() == game::FirstShotGuide::Done; }, 25));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(pref("firstShotGuided"), 1);

    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    EXPECT_EQ(shown(), "") << "kept: not shown again";
    e.prefs().setInt("firstShotGuided", 0);
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene2"));
    EXPECT_EQ(shown(), "") << "mission 1 only";
    e.prefs().setInt("control", 2);
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    EXPECT_EQ(shown(), "") << "the advanced controls have no turn buttons to point at";
    EXPECT_FALSE(active("HUD/Simple"));
}

TEST_F(Progress, TheStoreShowsABuyAtOnceFramesTheGunShownAndOffersAVideo) {
    e.prefs().setInt("cash", 20000);
    ASSERT_NO_FATAL_FAILURE(load("StoreController"));
    frame();
    auto text = [&](const char* path) { return at(path)->getComponent<UiText>()->text; };
    // The one framed card (0: none, -1: more than one).
    auto framedCard = [&] {
        int found = 0;
        for (int gun = 1; gun <= 4; ++gun)
            if (active("Canvas/Guns/Gun" + std::to_string(gun) + "/Selected")) found = found ? -1 : gun;
        return found;
    };
    auto framed = [&](int gun) { return framedCard() == gun; };
    EXPECT_EQ(text("Canvas/Header/Cash/Amount"), "20000");
    EXPECT_TRUE(framed(1));
    tap("Canvas/Guns/Gun3");
    EXPECT_TRUE(framed(3)) << "the frame follows the gun shown, owned or not";
    EXPECT_FALSE(framed(1));
    tap("Canvas/Panel/Buy");
    EXPECT_EQ(pref("gp3"), 1);
    EXPECT_EQ(text("Canvas/Header/Cash/Amount"), "0") << "the balance after the buy, at once";
    EXPECT_EQ(text("Canvas/Panel/PriceButton/Amount"), "OWNED");
    tap("Canvas/Guns/Gun2");
    EXPECT_EQ(text("Canvas/Panel/PriceButton/Amount"), "15000");
    EXPECT_TRUE(framed(2));

    // The rewarded video's button calls it; what it pays shows as soon as it is paid.
    const UiButton& video = *at("Canvas/Header/WatchVideo")->getComponent<UiButton>();
    ASSERT_EQ(video.onClick.bound.size(), 1u);
    EXPECT_NE(video.onClick.bound[0].describe().find("watchvideoo"), std::string::npos)
        << video.onClick.bound[0].describe();
    EXPECT_EQ(video.onClick.bound[0].target.get(), at("Canvas/Header/WatchVideo"));
    e.prefs().setInt("cash", 100);
    frame();
    EXPECT_EQ(text("Canvas/Header/Cash/Amount"), "100");
}

} // namespace
