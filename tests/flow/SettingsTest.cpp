// The player's settings: what each stored value does to the engine, at every start and from
// the main menu's settings panel, and the escape key closing the panel before anything else.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/PrefKeys.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "flow/MainMenuController.h"
#include "flow/SettingsApplier.h"
#include "tests/support/TestEngines.h"
#include "tests/support/UiTaps.h"

using namespace engine;
using namespace game;

namespace {

// Stores preference values, lets the game apply them, and compares the engine's graphics and audio
// state with what those values should give. The plain Settings tests build a new Engine for each
// case, one calling SettingsApplier itself and the other relying on the scene load to do it. The
// panel tests keep one engine per test, with the main menu loaded before the body starts, and
// drive it through taps and key presses. Their input passes through frame(), so each check sees
// the state those frames left behind.
constexpr double kDt = 1.0 / 64;

class Settings : public ::testing::Test {
public:
    static std::unique_ptr<Engine> config() {
        return withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    }
};

// Values as the preferences hold them: a graphics level from 0 to 2, frames per second, and
// volumes in percent.
struct Stored {
    std::int32_t graphics, frameCap, sound, music;
};
// Values as the engine uses them: volumes are fractions, so a stored 55 is expected as 0.55.
struct Applied {
    bool shadows;
    float particles, renderScale;
    int frameCap;
    float sound, music;
};

TEST_F(Settings, StoredValuesReachTheEngineAndOutOfRangeOnesFallBack) {
    struct Case {
        const char* what;
        Stored in;
        Applied out;
    };
    const std::vector<Case> cases = {
        {"low", {0, 30, 0, 40}, {false, 0.35f, 0.6f, 30, 0, 0.4f}},
        {"medium", {1, 60, 55, 100}, {true, 0.65f, 0.8f, 60, 0.55f, 1}},
        {"high", {2, 60, 100, 0}, {true, 1, 1, 60, 1, 0}},
        {"out of range", {7, 45, 150, -5}, {true, 1, 1, 60, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Engine> eOwner = config();
        Engine& e = *eOwner;
        e.prefs().write(prefs::kGraphics, c.in.graphics);
        e.prefs().write(prefs::kFrameCap, c.in.frameCap);
        e.prefs().write(prefs::kSoundVolume, c.in.sound);
        e.prefs().write(prefs::kMusicVolume, c.in.music);
        SettingsApplier::applyTo(e);
        EXPECT_EQ(e.graphics().shadows, c.out.shadows);
        EXPECT_FLOAT_EQ(e.graphics().particles, c.out.particles);
        EXPECT_FLOAT_EQ(e.graphics().renderScale, c.out.renderScale);
        EXPECT_EQ(e.graphics().frameCap, c.out.frameCap);
        EXPECT_FLOAT_EQ(e.audio().soundVolume(), c.out.sound);
        EXPECT_FLOAT_EQ(e.audio().musicVolume(), c.out.music);
        EXPECT_FLOAT_EQ(e.audio().volume(), 1) << "the levels leave the global volume to the switches";
    }
}

TEST_F(Settings, EveryGameSceneAppliesThemBeforeItsFirstFrame) {
    for (const char* scene : {"Boot", "Splash", "MainMenu", "StoreController", "Levels", "rocketsScene1",
                              "rocketsScene2", "rocketsScene3", "rocketsScene4"}) {
        SCOPED_TRACE(scene);
        std::unique_ptr<Engine> eOwner = config();
        Engine& e = *eOwner; // a fresh launch straight into the scene, over a saved game
        e.prefs().write(prefs::kGraphics, 0);
        e.prefs().write(prefs::kFrameCap, 30);
        e.prefs().write(prefs::kSoundVolume, 20);
        e.prefs().write(prefs::kMusicVolume, 70);
        ASSERT_EQ(e.scenes().loadBuildList(), "");
        ASSERT_EQ(e.scenes().loadNow(scene), "");
        EXPECT_FALSE(e.graphics().shadows);
        EXPECT_FLOAT_EQ(e.graphics().renderScale, 0.6f);
        EXPECT_EQ(e.graphics().frameCap, 30);
        EXPECT_FLOAT_EQ(e.audio().soundVolume(), 0.2f);
        EXPECT_FLOAT_EQ(e.audio().musicVolume(), 0.7f);
    }
}

// The main menu as the game shows it, played by taps.
class SettingsPanelTest : public Settings {
public:
    void SetUp() override {
        Settings::SetUp();
        ASSERT_EQ(e.scenes().loadBuildList(), "");
        ASSERT_EQ(e.scenes().loadNow("MainMenu"), "");
        frames(2);
    }
    SceneObject* at(const std::string& path) { return e.world().findByPath(path); }
    bool active(const std::string& path) {
        SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    void frame(FrameInput in = {}) { e.frame(kDt, std::move(in)); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    Vec2 pointOf(const std::string& path, float along = 0.5f) { return uitest::pointOf(e, path, along); }
    void tap(const std::string& path, float along = 0.5f) {
        uitest::tap(
            e, path, [this](FrameInput in) { frame(std::move(in)); }, along);
    }
    void escape() {
        FrameInput in;
        in.keysDown.push_back(Key::Escape);
        frame(std::move(in));
    }
    std::string text(const std::string& path) { return at(path)->getComponent<UiText>()->text; }
    AudioSource& music() { return *at("MenuController")->getComponent<AudioSource>(); }

    std::unique_ptr<Engine> eOwner = config();
    Engine& e = *eOwner;
    const std::string panel = "Canvas/Settings/Panel/";
};

TEST_F(SettingsPanelTest, ChangesAreStoredAppliedAtOnceAndKeptForTheNextLaunch) {
    tap("Canvas/Main/Settings");
    ASSERT_TRUE(active("Canvas/Settings"));
    EXPECT_FALSE(active("Canvas/Main"));
    EXPECT_EQ(text(panel + "Graphics/Label"), "Graphics: High");
    EXPECT_EQ(text(panel + "FrameCap/Label"), "Frame rate: 60");
    EXPECT_EQ(text(panel + "Sound/Value"), "100");

    // The level is where the finger lands along the slider.
    tap(panel + "Sound/Slider", 0.25f);
    EXPECT_NEAR(e.prefs().read(prefs::kSoundVolume), 25, 1);
    EXPECT_NEAR(e.audio().soundVolume(), 0.25f, 0.01f);
    EXPECT_EQ(text(panel + "Sound/Value"), std::to_string(e.prefs().read(prefs::kSoundVolume)));
    // The menu music plays on the music level: its voice follows at once.
    ASSERT_TRUE(music().isPlaying());
    tap(panel + "Music/Slider", 0.5f);
    EXPECT_NEAR(e.audio().musicVolume(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(e.audio().soundVolume(), float(e.prefs().read(prefs::kSoundVolume)) / 100)
        << "the other level stays";

    tap(panel + "Graphics"); // High -> Low
    EXPECT_EQ(e.prefs().read(prefs::kGraphics), 0);
    EXPECT_FALSE(e.graphics().shadows);
    EXPECT_FLOAT_EQ(e.graphics().renderScale, 0.6f);
    EXPECT_EQ(text(panel + "Graphics/Label"), "Graphics: Low");
    tap(panel + "Graphics"); // -> Medium
    EXPECT_TRUE(e.graphics().shadows);
    EXPECT_FLOAT_EQ(e.graphics().particles, 0.65f);
    tap(panel + "FrameCap");
    EXPECT_EQ(e.prefs().read(prefs::kFrameCap), 30);
    EXPECT_EQ(e.graphics().frameCap, 30);
    EXPECT_EQ(text(panel + "FrameCap/Label"), "Frame rate: 30");
    tap(panel + "Controls"); // the scheme's own toggle, moved in here
    EXPECT_EQ(e.prefs().read(prefs::kControl), 2);

    tap(panel + "Back");
    EXPECT_FALSE(active("Canvas/Settings"));
    EXPECT_TRUE(active("Canvas/Main"));

    // A fresh launch reads what was saved.
    std::unique_ptr<Engine> nextOwner = config();
    Engine& next = *nextOwner;
    for (const auto& [key, value] : e.prefs().backend().all()) next.prefs().setInt(key, value);
    ASSERT_EQ(next.scenes().loadBuildList(), "");
    ASSERT_EQ(next.scenes().loadNow("MainMenu"), "");
    EXPECT_TRUE(next.graphics().shadows);
    EXPECT_FLOAT_EQ(next.graphics().renderScale, 0.8f);
    EXPECT_EQ(next.graphics().frameCap, 30);
    EXPECT_FLOAT_EQ(next.audio().musicVolume(), e.audio().musicVolume());
    EXPECT_FLOAT_EQ(next.audio().soundVolume(), e.audio().soundVolume());
}

TEST_F(SettingsPanelTest, TheMusicSwitchStillSilencesWhateverTheLevel) {
    // Switched off before the panel opens, as Canvas/Main is hidden while the settings are shown.
    tap("Canvas/Main/Music");
    ASSERT_EQ(e.prefs().read(prefs::kMusic), 0);
    EXPECT_FALSE(music().isPlaying());
    tap("Canvas/Main/Settings");
    tap(panel + "Music/Slider", 0.9f);
    EXPECT_FALSE(music().isPlaying()) << "a level is no switch";
    EXPECT_EQ(e.prefs().read(prefs::kMusic), 0);
}

TEST_F(SettingsPanelTest, EscapeClosesThePanelBeforeItOpensTheQuitDialog) {
    tap("Canvas/Main/Settings");
    ASSERT_TRUE(active("Canvas/Settings"));
    escape();
    EXPECT_FALSE(active("Canvas/Settings"));
    EXPECT_TRUE(active("Canvas/Main"));
    // One press must do one thing: if the menu also handled it, the dialog would already be open
    // here.
    EXPECT_FALSE(active("Canvas/QuitDialog"));
    escape(); // now the menu's own back key
    EXPECT_TRUE(active("Canvas/QuitDialog"));
    EXPECT_FALSE(active("Canvas/Settings"));
}

} // namespace
