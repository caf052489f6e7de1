// The mission state: pausing, the dialogs, game over, mission complete and the unlocks.
#include <gtest/gtest.h>

#include <string>

#include "common/TargetBunker.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "flow/MissionCompleteController.h"
#include "flow/Pause.h"
#include "tests/flow/GameAssetsTest.h"

using namespace engine;
using namespace game;

namespace {

class PauseTest : public GameAssetsTest {
public:
    void start(const char* scene = "rocketsScene1") {
        ASSERT_EQ(e.scenes().loadNow(scene), "");
        e.frame(dt);
        pause = e.world().findByName("controller")->getComponent<Pause>();
    }
    void step(int n = 1, bool escape = false) {
        for (int i = 0; i < n; ++i) {
            FrameInput in;
            if (escape && i == 0) in.keysDown.push_back(Key::Escape);
            e.frame(dt, in);
        }
    }
    void escape() { step(1, true); }
    SceneObject* at(const char* path) { return e.world().findByPath(path); }
    int clicks() {
        int n = 0;
        for (auto& s : e.audio().recentSounds()) n += s.clip.name == "sounds/click.wav";
        e.audio().clearRecentSounds();
        return n;
    }
    void killEnemies() {
        for (SceneObject* o : e.world().findAllWithTag("Enemy"))
            o->getComponent<TargetBunker>()->Damage(1000);
    }

    Pause* pause = nullptr;
};

} // namespace

TEST_F(PauseTest, PauseFreezesTimeOneSecondLaterAndEscapeResumes) {
    start();
    escape();
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(Pause::statics(e).p);
    EXPECT_TRUE(e.audio().paused());
    EXPECT_TRUE(at("Canvas/PauseMenu")->activeSelf());
    EXPECT_FALSE(at("Canvas/TopBar")->activeSelf());
    EXPECT_FALSE(at("Gun/First Person Controls/Player/TopViewCam")->activeSelf());
    // The freeze comes 64 frames after the press: at 63 time still runs, and one more stops it.
    // Resuming has no such delay, as the scale is back at 1 in the frame of the second escape.
    step(63);
    EXPECT_EQ(e.clock().scale(), 1); // the first second runs on
    step(1);
    EXPECT_EQ(e.clock().scale(), 0);
    escape();
    EXPECT_EQ(e.clock().scale(), 1);
    EXPECT_FALSE(Pause::statics(e).p);
    EXPECT_FALSE(e.audio().paused());
    EXPECT_FALSE(at("Canvas/PauseMenu")->activeSelf());
    EXPECT_TRUE(at("Canvas/TopBar")->activeSelf());
    EXPECT_TRUE(at("Gun/First Person Controls/Player/TopViewCam")->activeSelf());
}

TEST_F(PauseTest, EscapeTwiceWithinASecondOnlyTurnsTheTopViewBackOn) {
    start();
    escape();
    step(10);
    escape();
    EXPECT_TRUE(at("Gun/First Person Controls/Player/TopViewCam")->activeSelf());
    EXPECT_TRUE(Pause::statics(e).p);
    EXPECT_TRUE(at("Canvas/PauseMenu")->activeSelf());
    EXPECT_TRUE(e.audio().paused());
    // The first press is now 71 frames back (10, the second press and these 60), and the second
    // only 60. A wait restarted by the second press would need 64, so the freeze belongs to the
    // first.
    step(60);
    EXPECT_EQ(e.clock().scale(), 0); // Stoptime still came, a second after the first press
    escape();
    EXPECT_EQ(e.clock().scale(), 1);
    EXPECT_FALSE(Pause::statics(e).p);
}

TEST_F(PauseTest, RefusedPausesOnlyClick) {
    struct Case {
        const char* what;
        void (*setup)(PauseTest&);
    };
    const Case cases[] = {
        {"slow motion", [](PauseTest& t) { t.e.clock().setScale(0.5f); }},
        {"game over", [](PauseTest& t) { t.pause->GameOver(); }},
        {"mission complete", [](PauseTest& t) { t.pause->Missioncomplete(); }},
    };
    for (const Case& c : cases) {
        start();
        c.setup(*this);
        clicks();
        float scale = e.clock().scale();
        pause->pause();
        EXPECT_EQ(clicks(), 1) << c.what;
        EXPECT_FALSE(at("Canvas/PauseMenu")->activeSelf()) << c.what;
        EXPECT_FALSE(e.audio().paused()) << c.what;
        step(80);
        EXPECT_EQ(e.clock().scale(), scale) << c.what;
    }
}

TEST_F(PauseTest, ClicksPlayOnlyWhenSoundIsExactlyOne) {
    struct Case {
        std::optional<int> sound;
        int clicks;
    };
    const Case cases[] = {{std::nullopt, 1}, {1, 1}, {0, 0}, {2, 0}};
    for (const Case& c : cases) {
        e.prefs().setBackend(nullptr); // a fresh store for each case
        if (c.sound) e.prefs().setInt("sound", *c.sound);
        start();
        clicks();
        pause->Resume();
        EXPECT_EQ(clicks(), c.clicks);
    }
}

TEST_F(PauseTest, MissionStartMutesWhenSoundIsOffAndTheNextSceneLiftsAPause) {
    e.prefs().setInt("sound", 0);
    start();
    EXPECT_EQ(e.audio().volume(), 0);
    // Leaving during the first second of a pause: the next scene is not left silent.
    e.prefs().setInt("sound", 1);
    pause->pause();
    EXPECT_TRUE(e.audio().paused());
    pause->Menu();
    // Two frames are far fewer than the 64 until time stops, so the scene changes while the sound
    // is paused but the clock still runs.
    step(2);
    EXPECT_EQ(e.scenes().currentName(), "MainMenu");
    EXPECT_FALSE(e.audio().paused());
    EXPECT_EQ(e.audio().volume(), 0); // only the menu's switches restore the volume
}

TEST_F(PauseTest, NoEnemyLeftCompletesTheMissionAndUnlocksOnlyUpwards) {
    struct Case {
        const char* scene;
        std::optional<int> stored;
        int after;
    };
    const Case cases[] = {
        {"rocketsScene1", std::nullopt, 2},
        {"rocketsScene1", 1, 2},
        {"rocketsScene1", 3, 3},
        {"rocketsScene2", 2, 3},
        {"rocketsScene2", 4, 4},
        {"rocketsScene3", 3, 4},
        {"rocketsScene4", 4, 4},
        {"rocketsScene4", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        e.prefs().setBackend(nullptr); // a fresh store for each case
        if (c.stored) e.prefs().setInt("Unlockedmissions", *c.stored);
        start(c.scene);
        killEnemies();
        step(2); // explodes, then the next tick finds no enemy
        EXPECT_TRUE(Pause::statics(e).MissionComplete) << c.scene;
        EXPECT_TRUE(Pause::statics(e).p);
        EXPECT_TRUE(at("Canvas/Complete")->activeSelf());
        EXPECT_FALSE(at("Canvas/TopBar")->activeSelf());
        EXPECT_EQ(e.prefs().getInt("Unlockedmissions"), c.after)
            << c.scene << " from " << c.stored.value_or(-1);
    }
}

TEST_F(PauseTest, EscapeOnTheDialogs) {
    start();
    killEnemies();
    step(2);
    auto* cam = at("Gun/First Person Controls/Player/TopViewCam");
    // Switched off by hand so that the one thing escape does here can be seen.
    cam->setActive(false);
    escape(); // complete: p is on, so escape unpauses, which only turns the camera back on
    EXPECT_TRUE(cam->activeSelf());
    EXPECT_TRUE(at("Canvas/Complete")->activeSelf());
    EXPECT_EQ(e.clock().scale(), 1);

    start();
    pause->GameOver();
    clicks();
    escape(); // game over: p is off, so escape pauses, which is refused after its click
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(at("Canvas/PauseMenu")->activeSelf());
}

TEST_F(PauseTest, BothEndingsShowBothDialogsAndRestartClearsTheFlags) {
    start();
    killEnemies();
    step(2);
    e.world().findWithTag("Player")->getComponent<TargetBunker>()->Damage(1000);
    step(1);
    EXPECT_TRUE(at("Canvas/Complete")->activeSelf());
    EXPECT_TRUE(at("Canvas/GameOver")->activeSelf());
    EXPECT_TRUE(Pause::statics(e).Gameover && Pause::statics(e).MissionComplete);
    // The flags are reached through the engine and not through the component, so the test checks
    // that a restart clears them as well as rebuilding the scene.
    pause->Restart();
    step(2);
    EXPECT_FALSE(Pause::statics(e).p || Pause::statics(e).Gameover || Pause::statics(e).MissionComplete);
    // Looked up again because the restart replaced the controller. Its count of 1 is the enemy of
    // the freshly loaded mission.
    auto* mcc = e.world().findByName("controller")->getComponent<MissionCompleteController>();
    EXPECT_FALSE(mcc->chk);
    EXPECT_EQ(mcc->CurrentEnemies, 1);
    EXPECT_EQ(e.prefs().getInt("Unlockedmissions"), 2); // winning again does not lower it
}

TEST_F(PauseTest, NextGoesToTheFollowingMission) {
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {{"rocketsScene1", "rocketsScene2"},
                          {"rocketsScene2", "rocketsScene3"},
                          {"rocketsScene3", "rocketsScene4"},
                          {"rocketsScene4", "rocketsScene4"}};
    for (const Case& c : cases) {
        start(c.from);
        pause->next();
        step(2);
        EXPECT_EQ(e.scenes().currentName(), c.to);
    }
}
