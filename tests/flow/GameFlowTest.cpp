// The whole game through its shipped scenes, headless: launch, splash, menu, store, mission
// select and the four missions, played through the HUD by the scripted gunner (tools/gunner).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/adInitialize.h"
#include "common/Fire.h"
#include "common/TargetBunker.h"
#include "engine/audio/Audio.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "flow/MainMenuController.h"
#include "flow/Pause.h"
#include "tests/support/SalvoProcess.h"
#include "tests/support/TestEngines.h"
#include "tests/support/UiTaps.h"
#include "tools/gunner/Gunner.h"

using namespace engine;

namespace {

// Plays the shipped game from launch to the fourth mission in two ways: in-process, with an engine
// stepped by the tests, and as the built executable, run with a script of input. In-process tests
// touch the game mostly as a player would, by taps, holds and keys sent in frames, then read
// scenes, preferences and components to see the effect. Scene changes take frames to arrive, so a
// helper steps until the expected scene is current, and two more frames follow before the next
// tap. Executable tests share nothing with the engine here: their state passes from run to run
// through a preferences file, and results come back through that file, the error output and a JSON
// dump.
constexpr double kDt = 1.0 / 60;

class GameFlow : public ::testing::Test {
public:
    void SetUp() override {
        e.setPhysics(makeBulletPhysics());
        ASSERT_EQ(e.scenes().loadBuildList(), "");
    }

    std::string scene() { return e.scenes().currentName(); }
    SceneObject* at(const std::string& path) { return e.world().findByPath(path); }
    bool active(const std::string& path) {
        SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }

    // All stepping in this fixture comes through here, which keeps now_ in step with the frames.
    // It adds the full frame length whatever the clock's scale, so now_ is real time and goes on
    // while the game is paused.
    void frame(FrameInput in = {}) {
        e.frame(kDt, std::move(in));
        now_ += kDt;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Rounding matters because 1/60 is not exact in binary: 3.1 s must give 186 frames, and a
    // quotient a hair below that would be cut to 185.
    void seconds(double s) { frames(int(std::lround(s / kDt))); }
    // Steps until `done` holds; false if it did not within `limit` seconds of real time.
    bool until(const std::function<bool()>& done, double limit) {
        // The condition is tested before each frame, so one that already holds costs no frame. A
        // limit of 1 is about 60 frames.
        for (double t = 0; t < limit; t += kDt) {
            if (done()) return true;
            frame();
        }
        // The last frame run may have been the one that met the condition, so it is tested once
        // more.
        return done();
    }

    Vec2 pointOf(const std::string& path, float along = 0.5f) { return uitest::pointOf(e, path, along); }
    void tap(const std::string& path, float along = 0.5f) {
        uitest::tap(
            e, path, [this](FrameInput in) { frame(std::move(in)); }, along);
    }
    // Held for `n` frames: down in the first, up in the frame after the last.
    void hold(const std::string& path, int n) {
        const Vec2 p = pointOf(path);
        for (int i = 0; i < n; ++i) {
            FrameInput in;
            in.pointers.push_back({0, i == 0 ? PointerPhase::Began : PointerPhase::Stationary, p});
            frame(std::move(in));
        }
        FrameInput up;
        up.pointers.push_back({0, PointerPhase::Ended, p});
        frame(std::move(up));
    }
    void key(Key k) {
        FrameInput in;
        in.keysDown.push_back(k);
        frame(std::move(in));
    }

    // Launch to the main menu, as the game starts.
    void launch() {
        // A failed ASSERT only returns from this helper, not from the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, without which they would go on in
        // the wrong scene.
        ASSERT_EQ(e.scenes().loadNow(0), "");
        ASSERT_TRUE(until([&] { return scene() == "MainMenu"; }, 6)) << "stuck in " << scene();
        // The wait ends as soon as the scene's name changes, so the new scene gets two frames
        // before anything in it is tapped or read.
        frames(2);
    }
    // Menu, store (gun 1 is always owned), mission select, mission `n`.
    void toMission(int n) {
        // Needs the main menu to be current and mission n to be unlocked already; a locked card
        // only clicks, and the last wait would then run out.
        tap("Canvas/Main/Play");
        ASSERT_TRUE(until([&] { return scene() == "StoreController"; }, 1));
        frames(2);
        tap("Canvas/Panel/Buy");
        ASSERT_TRUE(until([&] { return scene() == "Levels"; }, 1));
        frames(2);
        tap("Canvas/Cards/Mission" + std::to_string(n));
        ASSERT_TRUE(until([&] { return scene() == "rocketsScene" + std::to_string(n); }, 5));
        frames(2);
    }

    int enemies() { return int(e.world().findAllWithTag("Enemy").size()); }
    int pref(const char* key, int fallback = 0) { return e.prefs().getInt(key, fallback); }
    game::TargetBunker& gunHealth() {
        return *e.world().findWithTag("Player")->getComponent<game::TargetBunker>();
    }

    std::unique_ptr<Engine> eOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    Engine& e = *eOwner;
    double now_ = 0;
};

// The scripted gunner of the fairness tests, at this fixture's controls.
gunner::Result playMission(GameFlow& g, double limit) {
    gunner::Gunner gunner(
        g.e, [&g](FrameInput in) { g.frame(std::move(in)); }, kDt);
    return gunner.play(limit);
}

} // namespace

// --- Launch, menus and the way into a mission ---------------------------------------------

TEST_F(GameFlow, LaunchReachesTheMainMenuThroughTheSplashAfterFourSeconds) {
    ASSERT_EQ(e.scenes().loadNow(0), "");
    EXPECT_EQ(scene(), "Boot");
    ASSERT_NE(at("AdsManager"), nullptr);
    ASSERT_TRUE(until([&] { return scene() == "Splash"; }, 1));
    // Taken from the frame in which the splash became current, so the boot load does not count
    // towards the four seconds. The tolerance of 0.1 s is six frames.
    const double splashStart = now_;
    ASSERT_TRUE(until([&] { return scene() == "MainMenu"; }, 6));
    EXPECT_NEAR(now_ - splashStart, 4.0, 0.1);
    // The ad manager came along; the loader has gone.
    EXPECT_NE(at("AdsManager"), nullptr);
    EXPECT_EQ(at("Loader"), nullptr);
    frames(2);
    EXPECT_EQ(at("Canvas/Main/Cash/Amount")->getComponent<UiText>()->text, "0");
    // With -1 as the fallback this shows that the launch stored a cash of 0, not merely that the
    // key is missing.
    EXPECT_EQ(pref("cash", -1), 0);
}

TEST_F(GameFlow, MenuStoreAndMissionSelectLeadIntoTheFirstMission) {
    ASSERT_NO_FATAL_FAILURE(launch());
    tap("Canvas/Main/Play");
    ASSERT_TRUE(until([&] { return scene() == "StoreController"; }, 1));
    frames(2);
    // The showcase shows gun 1, which is owned: Buy leads on.
    EXPECT_TRUE(active("Turntable/Showcase/Gun1"));
    EXPECT_FALSE(active("Canvas/Panel/PriceButton"));
    tap("Canvas/Panel/Buy");
    ASSERT_TRUE(until([&] { return scene() == "Levels"; }, 1));
    frames(2);
    // Locked missions only click.
    tap("Canvas/Cards/Mission2");
    // Five frames give a load time to take effect, had the tap wrongly asked for one; checking at
    // once would prove nothing.
    frames(5);
    EXPECT_EQ(scene(), "Levels");
    EXPECT_FALSE(active("Canvas/Loading"));
    tap("Canvas/Cards/Mission1");
    // Checked straight after the tap, because the panel belongs to the mission select scene and
    // goes with it once the mission is loaded.
    EXPECT_TRUE(active("Canvas/Loading"));
    ASSERT_TRUE(until([&] { return scene() == "rocketsScene1"; }, 5));
    frames(2);
    // The chosen gun is switched on, with the simple controls, and aimed at by the station.
    EXPECT_TRUE(active("PlayerGun/Gun1"));
    EXPECT_FALSE(active("PlayerGun/Gun2"));
    EXPECT_TRUE(active("HUD/Simple"));
    EXPECT_TRUE(active("HUD/FireButton"));
    EXPECT_FALSE(active("AdvancedControl"));
    EXPECT_EQ(e.world().findWithTag("Controller")->getComponent<game::Fire>()->FirePos.get(),
              at("PlayerGun")->transform().find("Gun1/RocketCradle/Launcher01"));
    EXPECT_GT(enemies(), 0);
}

TEST_F(GameFlow, MainMenuButtonsAreWiredToTheirActions) {
    ASSERT_NO_FATAL_FAILURE(launch());
    auto sprite = [&](const char* path) { return at(path)->getComponent<UiButton>()->sprite.name; };
    tap("Canvas/Main/Sound");
    EXPECT_EQ(pref("sound", -1), 0);
    EXPECT_EQ(sprite("Canvas/Main/Sound"), "textures/ui/sound_off.png");
    tap("Canvas/Main/Sound");
    EXPECT_EQ(pref("sound", -1), 1);
    EXPECT_EQ(sprite("Canvas/Main/Sound"), "textures/ui/sound_on.png");
    tap("Canvas/Main/Music");
    EXPECT_EQ(pref("music", -1), 0);
    EXPECT_EQ(sprite("Canvas/Main/Music"), "textures/ui/music_off.png");
    tap("Canvas/Main/Music");
    EXPECT_EQ(sprite("Canvas/Main/Music"), "textures/ui/music_on.png");

    // The control scheme lives in the settings panel.
    tap("Canvas/Main/Settings");
    tap("Canvas/Settings/Panel/Controls");
    EXPECT_EQ(pref("control"), 2);
    EXPECT_EQ(at("Canvas/Settings/Panel/Controls/Label")->getComponent<UiText>()->text, "Controls: Advanced");
    tap("Canvas/Settings/Panel/Controls");
    EXPECT_EQ(pref("control"), 1);
    tap("Canvas/Settings/Panel/Back");

    // No store pages yet: the links say so and open nothing.
    for (const char* link : {"Canvas/Main/More", "Canvas/Main/Rate", "Canvas/Main/Share"}) {
        tap(link);
        EXPECT_EQ(at("Canvas/Main/Notice")->getComponent<UiText>()->text, "Coming soon") << link;
    }
    EXPECT_TRUE(e.openedUrls().empty());

    tap("Canvas/Main/Help");
    EXPECT_TRUE(active("Canvas/Help"));
    EXPECT_FALSE(active("Canvas/Main"));
    tap("Canvas/Help/Panel/Back");
    EXPECT_FALSE(active("Canvas/Help"));
    EXPECT_TRUE(active("Canvas/Main"));

    key(Key::Escape); // the back key asks first
    EXPECT_TRUE(active("Canvas/QuitDialog"));
    tap("Canvas/QuitDialog/Panel/No");
    EXPECT_FALSE(active("Canvas/QuitDialog"));
    EXPECT_TRUE(active("Canvas/Main"));
    key(Key::Escape);
    tap("Canvas/QuitDialog/Panel/Yes");
    EXPECT_TRUE(e.quitRequested());
}

TEST_F(GameFlow, StoreShowsAGunForSaleAndRefusesItWithoutTheCash) {
    ASSERT_NO_FATAL_FAILURE(launch());
    tap("Canvas/Main/Play");
    ASSERT_TRUE(until([&] { return scene() == "StoreController"; }, 1));
    frames(2);
    auto text = [&](const char* path) { return at(path)->getComponent<UiText>()->text; };
    tap("Canvas/Guns/Gun4");
    EXPECT_TRUE(active("Turntable/Showcase/Gun4"));
    EXPECT_FALSE(active("Turntable/Showcase/Gun1"));
    EXPECT_TRUE(active("Canvas/Panel/PriceButton"));
    EXPECT_EQ(text("Canvas/Panel/PriceButton/Amount"), "25000");
    EXPECT_EQ(at("Canvas/Panel/Description")->getComponent<UiImage>()->sprite.name,
              "textures/ui/gun4_info.png");
    EXPECT_EQ(at("Canvas/Panel/Buy")->getComponent<UiButton>()->sprite.name, "textures/ui/buy.png");
    tap("Canvas/Panel/Buy");
    EXPECT_EQ(text("Canvas/Panel/Info"), "You Don't have enough money");
    EXPECT_EQ(scene(), "StoreController");
    seconds(3.1);
    EXPECT_EQ(text("Canvas/Panel/Info"), "");
    EXPECT_EQ(pref("gunnumber", -1), -1); // an unowned gun is only shown
    tap("Canvas/Header/Back");
    ASSERT_TRUE(until([&] { return scene() == "MainMenu"; }, 1));
}

TEST_F(GameFlow, TheAdvancedSchemeFightsWithTheTurretPackInstead) {
    e.prefs().setInt("control", 2);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(toMission(1));
    for (const char* shown : {"AdvancedControl", "MouseClick", "HUD/TurretFire", "HUD/Guidance"})
        EXPECT_TRUE(active(shown)) << shown;
    for (const char* hidden : {"HUD/Simple", "HUD/FireButton", "HUD/Power"})
        EXPECT_FALSE(active(hidden)) << hidden;
    // A tap on the field ahead marks the target; once the turrets have turned, FIRE sends them off.
    FrameInput down;
    down.pointers.push_back({0, PointerPhase::Began, {640, 300}});
    frame(std::move(down));
    FrameInput up;
    up.pointers.push_back({0, PointerPhase::Ended, {640, 300}});
    frame(std::move(up));
    seconds(4);
    tap("HUD/TurretFire");
    EXPECT_TRUE(active("ActionCam"));
    EXPECT_FALSE(e.world().findAllWithTag("Rocket").empty());
}

TEST_F(GameFlow, TheHudTurnsRaisesAndPowersTheLauncher) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(toMission(1));
    Transform& heading = *at("PlayerGun")->transform().find("First Person Controls");
    Transform& launcher = *at("PlayerGun")->transform().find("Gun1/RocketCradle/Launcher01");
    auto yaw = [&] { return std::atan2(heading.forward().x, heading.forward().z) * 57.29578f; };
    auto elevation = [&] { return std::asin(launcher.forward().y) * 57.29578f; };
    struct Case {
        const char* button;
        float yawChange, elevationChange;
    };
    // Held for 10 frames: 0.2 then 0.25 degrees a frame of turn; 0.1, 0.3, ... of pitch.
    const Case cases[] = {{"HUD/Simple/TurnLeft", -2.45f, 0},
                          {"HUD/Simple/TurnRight", 2.45f, 0},
                          {"HUD/Simple/Raise", 0, 10.0f},
                          {"HUD/Simple/Lower", 0, -10.0f}};
    for (const Case& c : cases) {
        const float y0 = yaw(), e0 = elevation();
        hold(c.button, 10);
        frames(2);
        EXPECT_NEAR(yaw() - y0, c.yawChange, 0.05f) << c.button; // left is towards -x
        EXPECT_NEAR(elevation() - e0, c.elevationChange, 0.05f) << c.button;
        EXPECT_EQ(pref("leftright"), 0);
        EXPECT_EQ(pref("updown"), 0);
    }
    // The top-view camera keeps over the predicted impact as the power changes.
    auto& fire = *e.world().findWithTag("Controller")->getComponent<game::Fire>();
    tap("HUD/Power/Minus");
    frames(2);
    const float nearRange = fire.CalculateMaximumRange();
    tap("HUD/Power/Slider", 0.9999f);
    frames(2);
    EXPECT_NEAR(fire.FirePower->value(), fire.FirePower->maxValue, 0.01f);
    EXPECT_GT(fire.CalculateMaximumRange(), nearRange * 2);
    EXPECT_NEAR(fire.TopViewCam->localPosition().z, fire.CalculateMaximumRange(), 0.01f);
}

TEST_F(GameFlow, PauseButtonFreezesTheMissionAndResumeBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(toMission(1));
    tap("HUD/TopBar/PauseButton");
    EXPECT_TRUE(active("controller/PauseMenu"));
    EXPECT_FALSE(active("HUD/TopBar"));
    EXPECT_EQ(e.clock().scale(), 1.0f); // for a second
    // 66 frames, just past the second for which the clock still runs after the button is pressed.
    seconds(1.1);
    EXPECT_EQ(e.clock().scale(), 0.0f);
    EXPECT_TRUE(e.audio().paused());
    const double frozen = e.clock().now();
    frames(30);
    // Exact equality is right here: at scale 0 the frames add nothing at all. They do still carry
    // input, which is why Resume can be tapped while game time stands still.
    EXPECT_EQ(e.clock().now(), frozen);
    tap("controller/PauseMenu/Panel/Resume");
    EXPECT_EQ(e.clock().scale(), 1.0f);
    EXPECT_FALSE(e.audio().paused());
    EXPECT_FALSE(active("controller/PauseMenu"));
    EXPECT_TRUE(active("HUD/TopBar"));
    EXPECT_TRUE(active("PlayerGun/First Person Controls/Player/TopViewCam"));
}

TEST_F(GameFlow, EscapeInAMissionGoesBackThroughBootToTheMainMenu) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(toMission(1));
    key(Key::Escape);
    frame();
    EXPECT_EQ(scene(), "Boot");
    // Six seconds leave room for the boot load and the splash's four seconds.
    ASSERT_TRUE(until([&] { return scene() == "MainMenu"; }, 6));
    EXPECT_FALSE(e.audio().paused()); // the pause escape also asked for is lifted by the scene start
    EXPECT_EQ(e.clock().scale(), 1.0f);
    // One ad manager, however often the boot scene runs.
    int managers = 0;
    // Destroyed objects may still be in the list, so they are left out of the count.
    for (SceneObject* o : e.world().objects()) managers += !o->destroyed() && o->name() == "AdsManager";
    EXPECT_EQ(managers, 1);
}

// --- Winning and losing ------------------------------------------------------------------

TEST_F(GameFlow, AScriptedGunnerWinsTheFirstMissionAndUnlocksTheSecond) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(toMission(1));
    const int targets = enemies();
    auto result = playMission(*this, 240);
    ASSERT_TRUE(result.won) << enemies() << " targets left after " << result.shots << " shots";
    EXPECT_GE(result.shots, targets);
    EXPECT_TRUE(active("controller/Complete"));
    EXPECT_FALSE(active("HUD/TopBar"));
    EXPECT_EQ(pref("Unlockedmissions"), 2);
    // Every hit on a named target paid.
    EXPECT_GE(pref("cash"), 100 * targets);
    // The wrecks stay behind, none of them an enemy.
    int wrecks = 0;
    for (SceneObject* o : e.world().objects())
        wrecks += !o->destroyed() && o->name() == "Wreck" && o->activeSelf();
    EXPECT_GE(wrecks, targets);
    // Back to the mission select: mission 2 shows its unlocked face.
    tap("controller/Complete/Panel/Menu");
    ASSERT_TRUE(until([&] { return scene() == "MainMenu"; }, 1));
    frames(2);
    tap("Canvas/Main/Play");
    ASSERT_TRUE(until([&] { return scene() == "StoreController"; }, 1));
    frames(2);
    tap("Canvas/Panel/Buy");
    ASSERT_TRUE(until([&] { return scene() == "Levels"; }, 1));
    frames(2);
    EXPECT_EQ(at("Canvas/Cards/Mission2")->getComponent<UiButton>()->sprite.name, "textures/ui/mission2.png");
    EXPECT_EQ(at("Canvas/Cards/Mission3")->getComponent<UiButton>()->sprite.name,
              "textures/ui/mission3_locked.png");
}

TEST_F(GameFlow, IdleInTheFirstMissionTheTurretWrecksTheGunAndTheMissionIsLost) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(toMission(1));
    const int targets = enemies();
    ASSERT_TRUE(until([&] { return game::Pause::statics(e).Gameover; }, 1200))
        << "gun health " << gunHealth().BunkerHealth;
    frames(2);
    EXPECT_TRUE(active("controller/GameOver"));
    EXPECT_FALSE(active("HUD/TopBar"));
    EXPECT_EQ(gunHealth().BunkerHealth, 0.0f);
    EXPECT_TRUE(active("Wreck")); // the gun's, shown and set free of it
    EXPECT_FALSE(active("PlayerGun/First Person Controls/Player/TopViewCam"));
    // All ten pips are empty, the gun stays, nothing was unlocked.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(at("HUD/TopBar/Pips/I" + std::to_string(i))->getComponent<UiImage>()->sprite.name,
                  "textures/ui/pip_empty.png")
            << i;
    EXPECT_NE(e.world().findWithTag("Player"), nullptr);
    EXPECT_EQ(enemies(), targets);
    EXPECT_EQ(pref("Unlockedmissions"), 0);
    tap("controller/GameOver/Panel/Restart");
    frames(2);
    EXPECT_EQ(scene(), "rocketsScene1");
    EXPECT_FALSE(game::Pause::statics(e).Gameover);
    EXPECT_EQ(gunHealth().BunkerHealth, gunHealth().BunkerHealthMAX);
}

TEST_F(GameFlow, FromLaunchThroughAllFourMissionsInTurn) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(toMission(1));
    for (int n = 1; n <= 4; ++n) {
        ASSERT_EQ(scene(), "rocketsScene" + std::to_string(n));
        const int cashBefore = pref("cash");
        auto result = playMission(*this, 900);
        ASSERT_TRUE(result.won) << "mission " << n << ": " << enemies() << " targets left after "
                                << result.shots << " shots, gun health " << gunHealth().BunkerHealth;
        EXPECT_EQ(pref("Unlockedmissions"), n < 4 ? n + 1 : 4) << n;
        EXPECT_GT(pref("cash"), cashBefore) << n;
        if (n < 4) {
            tap("controller/Complete/Panel/Next");
            ASSERT_TRUE(until([&] { return scene() == "rocketsScene" + std::to_string(n + 1); }, 1));
            frames(2);
        }
    }
    // The last mission has nowhere further to go.
    EXPECT_FALSE(at("controller/Complete/Panel/Next")->getComponent<UiButton>()->interactable);
    tap("controller/Complete/Panel/Menu");
    ASSERT_TRUE(until([&] { return scene() == "MainMenu"; }, 1));
    frames(2);
    EXPECT_EQ(at("Canvas/Main/Cash/Amount")->getComponent<UiText>()->text, std::to_string(pref("cash")));
    tap("Canvas/Main/Play");
    ASSERT_TRUE(until([&] { return scene() == "StoreController"; }, 1));
    frames(2);
    tap("Canvas/Panel/Buy");
    ASSERT_TRUE(until([&] { return scene() == "Levels"; }, 1));
    frames(2);
    for (int n = 2; n <= 4; ++n)
        EXPECT_EQ(at("Canvas/Cards/Mission" + std::to_string(n))->getComponent<UiButton>()->sprite.name,
                  "textures/ui/mission" + std::to_string(n) + ".png");
}

// --- The executable, as a player runs it -------------------------------------------------

namespace {

namespace fs = std::filesystem;

using testproc::slurp;

// Runs the game as a separate process in a temporary directory of its own for each test.
// Successive runs of one test share the preferences file there, so a value set by one run is seen
// by the next.
class SalvoRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name into this buffer, so it has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/salvo-flow-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the game binary; returns its exit status, with its standard output in `out`.
    int salvo(std::vector<std::string> args, std::string* out = nullptr) {
        testproc::RunResult r = testproc::runSalvo(std::move(args), dir_);
        if (out) *out = r.out;
        // Each run overwrites err_, including the runs made by get(). A test that needs a run's
        // error output later must copy it first.
        err_ = r.err;
        return r.status;
    }
    // A stored value, or "" when the key is absent.
    std::string get(const char* key) {
        std::string out;
        // A failed run also gives an empty string, so a key holding an empty value cannot be told
        // from an absent one.
        if (salvo({"prefs", "get", key, "--prefs", prefs()}, &out) != 0) return "";
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::string prefs() const { return path("prefs.db"); }

    fs::path dir_;
    std::string err_;
};

} // namespace

TEST_F(SalvoRun, ExactlyTheRightCashBuysGunThreeWhichThenFightsTheFirstMission) {
    ASSERT_EQ(salvo({"prefs", "set", "cash", "20000", "--prefs", prefs()}), 0) << err_;
    const std::string script = std::string(SALVO_SOURCE_DIR) + "/assets/scripts/buygun3.txt";
    ASSERT_EQ(salvo({"--headless", "--ads", "off", "--prefs", prefs(), "--input", script, "--seconds", "22",
                     "--dump", path("end.json")}),
              0)
        << err_;
    const std::string log = err_;
    EXPECT_NE(log.find("scene \"rocketsScene1\""), std::string::npos) << log;
    EXPECT_EQ(get("gp3"), "1");
    EXPECT_EQ(get("gunnumber"), "3");
    // 20000 spent, then 100 for each rocket of the volley that struck the bunker.
    const int cash = std::stoi(get("cash"));
    EXPECT_GE(cash, 100);
    EXPECT_LE(cash, 300);
    // The mission was fought with gun 3: the station launches from its first tube.
    const std::string dump = slurp(path("end.json"));
    EXPECT_NE(dump.find("\"scene\": \"rocketsScene1\""), std::string::npos);
    EXPECT_NE(dump.find("\"FirePos\": \"PlayerGun/Gun3/RocketCradle/Launcher01\""), std::string::npos);
}

TEST_F(SalvoRun, OneCashShortBuysNothingAndTheStoreKeepsGunOne) {
    ASSERT_EQ(salvo({"prefs", "set", "cash", "19999", "--prefs", prefs()}), 0) << err_;
    const std::string script = std::string(SALVO_SOURCE_DIR) + "/assets/scripts/buygun3.txt";
    ASSERT_EQ(salvo({"--headless", "--ads", "off", "--prefs", prefs(), "--input", script, "--seconds", "9.5",
                     "--dump", path("end.json")}),
              0)
        << err_;
    EXPECT_EQ(get("gp3"), "");
    EXPECT_EQ(get("gunnumber"), "");
    EXPECT_EQ(get("cash"), "19999");
    const std::string dump = slurp(path("end.json"));
    EXPECT_NE(dump.find("\"scene\": \"StoreController\""), std::string::npos);
    EXPECT_NE(dump.find("You Don't have enough money"), std::string::npos);
}

TEST_F(SalvoRun, TheRecordedWinningRunWinsTheFirstMissionInTheRunner) {
    // The script the screenshots of a won mission are made with.
    const std::string script = std::string(SALVO_SOURCE_DIR) + "/assets/scripts/mission1_win.txt";
    ASSERT_EQ(salvo({"--headless", "--ads", "off", "--scene", "rocketsScene1", "--prefs", prefs(), "--input",
                     script, "--frames", "9850", "--dump", path("end.json")}),
              0)
        << err_;
    const std::string dump = slurp(path("end.json"));
    EXPECT_EQ(dump.find("\"tag\": \"Enemy\""), std::string::npos);
    EXPECT_EQ(get("Unlockedmissions"), "2");
}
