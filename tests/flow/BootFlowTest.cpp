// From launch to the main menu: the boot loader, the splash screen, and the scene shortcuts.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSlider.h"
#include "flow/Menu.h"
#include "flow/SplashManager.h"
#include "flow/splashh.h"
#include "tests/flow/GameAssetsTest.h"

using namespace engine;
using namespace game;

namespace {

// Runs the boot, splash and menu scenes one engine frame at a time and checks which scene is
// current as time passes. Tests put in the starting scene with loadNow and then leave later
// changes to the components in it, which need frames to act. The inherited engine holds the world,
// clock and preferences that a test reads and sets, and gtest builds a new fixture for each test,
// so none of that state carries over. At 64 frames to the second, frame counts convert directly to
// game time unless the clock is scaled.
class BootFlow : public GameAssetsTest {
public:
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) e.frame(dt);
    }
};

} // namespace

TEST_F(BootFlow, LoaderShowsBoundedProgressSurvivesTheChangeAndRemovesItself) {
    e.scenes().setAsyncBudget(1); // one object a frame, so the load takes a few frames
    ASSERT_EQ(e.scenes().loadNow(0), "");
    ObjectRef loader = e.world().findByName("Loader");
    UiSlider* bar = e.world().findByPath("Loader/Bar")->getComponent<UiSlider>();
    // Half speed is set so that the final check for a scale of 1 passes only if the flow itself
    // puts the clock back.
    e.clock().setScale(0.5f);
    float highest = 0;
    int frames = 0;
    // The cap of 100 frames makes a loader that never goes away fail the check below instead of
    // hanging the test.
    while (loader.exists() && frames < 100) {
        step();
        ++frames;
        // The frame just run may have removed the loader and its bar, so existence is tested again
        // before the pointer is used.
        if (loader.exists()) highest = std::max(highest, bar->value());
        if (loader.exists() && e.scenes().currentName() == "Boot") {
            EXPECT_LE(bar->value(), 0.5f);
        }
    }
    EXPECT_FALSE(loader.exists());
    EXPECT_GT(frames, 3);
    EXPECT_FLOAT_EQ(highest, 0.5f); // held at the top of its range, whatever the real progress
    EXPECT_EQ(e.scenes().currentName(), "Splash");
    EXPECT_EQ(e.world().findByName("Backdrop"), nullptr);
    EXPECT_EQ(e.clock().scale(), 1);
}

TEST_F(BootFlow, SplashOpensTheMainMenuOnceFourSecondsLater) {
    ASSERT_EQ(e.scenes().loadNow("Splash"), "");
    step(256); // 4 s of game time, less the frame in which the splash started
    EXPECT_EQ(e.scenes().currentName(), "Splash");
    step(1);
    EXPECT_EQ(e.scenes().currentName(), "Splash"); // the load takes effect after the frame
    step(1);
    EXPECT_EQ(e.scenes().currentName(), "MainMenu");
    step(600);
    EXPECT_EQ(e.scenes().currentName(), "MainMenu");
}

TEST_F(BootFlow, SplashWaitsInGameTime) {
    ASSERT_EQ(e.scenes().loadNow("Splash"), "");
    // Scale 0 stops game time while frames go on: 1000 of them are about 15.6 s of real time,
    // nearly four splash waits.
    e.clock().setScale(0);
    step(1000);
    EXPECT_EQ(e.scenes().currentName(), "Splash");
}

TEST_F(BootFlow, FromLaunchToTheMenu) {
    ASSERT_EQ(e.scenes().loadNow(0), "");
    int frames = 0;
    while (e.scenes().currentName() != "MainMenu" && frames < 1000) {
        step();
        ++frames;
    }
    EXPECT_EQ(e.scenes().currentName(), "MainMenu");
    // At 1/64 s a frame, 244 to 268 frames pass, which must cover the boot load as well as the
    // splash.
    EXPECT_NEAR(frames * dt, 4.0, 0.2);
}

TEST_F(BootFlow, MenuShortcutsLoadMissionsWithoutTheUnlockTest) {
    struct Case {
        void (Menu::*op)();
        const char* scene;
    };
    const Case cases[] = {{&Menu::scene4, "rocketsScene4"}, {&Menu::scene2, "rocketsScene2"}};
    for (const Case& c : cases) {
        ObjectRef holder = &e.world().createObject("holder");
        Menu& m = holder->addComponent<Menu>();
        (m.*c.op)();
        step(2);
        EXPECT_EQ(e.scenes().currentName(), c.scene);
    }
}

TEST_F(BootFlow, AudioSourcesObeyTheSwitchesAtCreation) {
    struct Case {
        std::optional<int> sound, music;
        bool effects, musicPlays;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true},
        {0, 1, false, true},
        {1, 0, true, false},
        {2, 7, false, false},
    };
    for (const Case& c : cases) {
        e.prefs().setBackend(nullptr); // a fresh store for each case
        if (c.sound) e.prefs().setInt("sound", *c.sound);
        if (c.music) e.prefs().setInt("music", *c.music);
        ASSERT_EQ(e.scenes().loadNow("Sounds"), "");
        step(2);
        EXPECT_EQ(e.world().findByName("Effects")->getComponent<AudioSource>()->isPlaying(), c.effects);
        EXPECT_EQ(e.world().findByName("Music")->getComponent<AudioSource>()->isPlaying(), c.musicPlays);
    }
}
