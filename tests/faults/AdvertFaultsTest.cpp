// The shipped game with its simulated advert services failing every request, filling every
// one at once, or answering long after the screens that asked: in each case the flow reaches
// the main menu, a mission's pause and end dialogs and the rewarded video button in bounded
// game time, and every advert that does show closes again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "ads/AdsManager.h"
#include "ads/adInitialize.h"
#include "common/TargetBunker.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "flow/MainMenuController.h"
#include "flow/Pause.h"
#include "packs/ads/AdServices.h"
#include "tests/support/TestEngines.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr double kDt = 1.0 / 60;

struct Mode {
    const char* name;
    float latency; // seconds of real time before a load is answered
    float fill;
    bool paysForTheVideo; // whether the watch-video button ends in a reward
};

const Mode kModes[] = {
    {"every request fails", 0.5f, 0.0f, false},
    {"every request fills at once", 0.0f, 1.0f, true},
    // Answers come in long after the screen that asked is gone, at whatever screen is up then.
    {"answers arrive slowly", 25.0f, 1.0f, true},
};

class AdvertFaults : public ::testing::TestWithParam<Mode> {
public:
    // The shipped assets, copied once so the start-up scene can carry each mode's settings.
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "salvo-ads-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        scratch_ = pattern;
        fs::copy(std::string(SALVO_SOURCE_DIR) + "/assets", scratch_ / "assets", fs::copy_options::recursive);
        std::ifstream in(scratch_ / "assets/scenes/Boot.json");
        boot_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }

    void SetUp() override {
        const Mode& m = GetParam();
        std::string boot = boot_;
        const std::string anchor = "\"type\": \"adInitialize\",";
        const auto at = boot.find(anchor);
        ASSERT_NE(at, std::string::npos);
        boot.insert(at + anchor.size(), " \"adLatency\": " + std::to_string(m.latency) +
                                            ", \"adFillRate\": " + std::to_string(m.fill) + ",");
        std::ofstream(scratch_ / "assets/scenes/Boot.json", std::ios::trunc) << boot;

        e = withGame({.seed = 1, .assetsDir = (scratch_ / "assets").string()});
        packs::AdServices::of(*e).installSimulated();
        ASSERT_EQ(e->scenes().loadBuildList(), "");
    }
    void TearDown() override { e.reset(); }

    double gameTime() const { return e->clock().nowPrecise(); }
    SceneObject* at(const std::string& path) { return e->world().findByPath(path); }
    bool shown(const std::string& path) {
        SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    // Steps frames until `done`; false once more than `gameSeconds` of game time or
    // `realSeconds` of frames have gone by without it.
    bool within(double gameSeconds, double realSeconds, const std::function<bool()>& done) {
        const double start = gameTime();
        for (double t = 0; t < realSeconds; t += kDt) {
            if (done()) return true;
            if (gameTime() - start > gameSeconds) return false;
            e->frame(kDt);
            suspendedFrames += e->suspended();
        }
        return done();
    }
    // Lets `gameSeconds` of game time pass; adverts may cover some real time of it, but the game
    // must get there.
    void playFor(double gameSeconds) {
        const double start = gameTime();
        EXPECT_TRUE(within(1e9, gameSeconds + 30, [&] { return gameTime() - start >= gameSeconds - 1e-9; }))
            << "the game stalled in " << e->scenes().currentName();
    }
    // Every advert closes by itself: the longest is a few seconds.
    void waitForTheGame() {
        ASSERT_TRUE(within(0, 10, [&] { return !e->suspended(); })) << "an advert never closed";
    }
    // A finger down on a button in one frame and up in the next, once no advert covers it.
    void press(const std::string& path) {
        ASSERT_NO_FATAL_FAILURE(waitForTheGame());
        SceneObject* o = at(path);
        ASSERT_TRUE(o && o->activeInHierarchy())
            << path << " is not on screen in " << e->scenes().currentName();
        e->queueUiPress(o, true);
        e->frame(kDt);
        e->queueUiPress(o, false);
        e->frame(kDt);
    }
    bool onScene(const char* name) { return e->scenes().currentName() == name; }
    void destroyAll(const char* tag) {
        for (SceneObject* o : e->world().findAllWithTag(tag))
            if (auto* health = o->getComponent<game::TargetBunker>()) health->Damage(1e6f);
    }

    std::unique_ptr<Engine> e;
    int suspendedFrames = 0;

private:
    static inline fs::path scratch_;
    static inline std::string boot_;
};

TEST_P(AdvertFaults, TheFlowNeverWaitsForAnAdvert) {
    const Mode& m = GetParam();
    ASSERT_EQ(e->scenes().loadNow(0), "");
    // The splash holds the screen for 4 seconds of game time; nothing else may.
    ASSERT_TRUE(within(4.5, 30, [&] { return onScene("MainMenu"); }))
        << "stuck in " << e->scenes().currentName();

    ASSERT_NO_FATAL_FAILURE(press("Canvas/Main/Play"));
    ASSERT_TRUE(within(1, 10, [&] { return onScene("StoreController"); }));
    ASSERT_NO_FATAL_FAILURE(press("Canvas/Panel/Buy"));
    ASSERT_TRUE(within(1, 10, [&] { return onScene("Levels"); }));
    ASSERT_NO_FATAL_FAILURE(press("Canvas/Cards/Mission1"));
    ASSERT_TRUE(within(5, 20, [&] { return onScene("rocketsScene1"); }));

    // Pause and continue, twice: the second pause meets whatever the first one asked for.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("pause " + std::to_string(round + 1));
        playFor(1.5);
        ASSERT_NO_FATAL_FAILURE(press("HUD/TopBar/PauseButton"));
        EXPECT_TRUE(shown("controller/PauseMenu"));
        ASSERT_TRUE(within(1.5, 15, [&] { return e->clock().scale() == 0.0f; }))
            << "the pause never froze the game";
        ASSERT_NO_FATAL_FAILURE(press("controller/PauseMenu/Panel/Resume"));
        EXPECT_FALSE(shown("controller/PauseMenu"));
        EXPECT_EQ(e->clock().scale(), 1.0f);
        playFor(1); // the mission runs on
    }

    // Both end dialogs: the mission won, then, after a restart, lost.
    destroyAll("Enemy");
    ASSERT_TRUE(within(1, 10, [&] { return shown("controller/Complete"); })) << "no mission-complete dialog";
    ASSERT_NO_FATAL_FAILURE(press("controller/Complete/Panel/Restart"));
    ASSERT_TRUE(within(5, 20, [&] { return onScene("rocketsScene1") && !shown("controller/Complete"); }));
    playFor(0.5);
    destroyAll("Player");
    ASSERT_TRUE(within(1, 10, [&] { return shown("controller/GameOver"); })) << "no game-over dialog";
    ASSERT_NO_FATAL_FAILURE(press("controller/GameOver/Panel/Menu"));
    ASSERT_TRUE(within(6, 30, [&] { return onScene("MainMenu"); }));

    // The rewarded video button, pressed twice: a watched video pays once per watch, and
    // with nothing to show the press does nothing at all.
    e->scenes().load("AdsCheck");
    ASSERT_TRUE(within(1, 10, [&] { return onScene("AdsCheck"); }));
    if (m.latency > 1) {
        // Long enough for the slow answers to arrive: the video is there once they have.
        playFor(m.latency);
    }
    for (int watch = 1; watch <= 2; ++watch) {
        SCOPED_TRACE("watch " + std::to_string(watch));
        const int cash = e->prefs().getInt("cash");
        ASSERT_NO_FATAL_FAILURE(press("Canvas/WatchVideo"));
        playFor(1);
        EXPECT_TRUE(onScene("AdsCheck"));
        EXPECT_EQ(e->prefs().getInt("cash"), cash + (m.paysForTheVideo ? 100 : 0));
        // The next video is asked for when one closes; give it the time it takes.
        playFor(m.latency + 1);
    }
    if (m.fill == 0) {
        EXPECT_EQ(suspendedFrames, 0); // nothing ever covered the game
    } else {
        EXPECT_GT(suspendedFrames, 0); // adverts did show, and every one closed
    }
}

INSTANTIATE_TEST_SUITE_P(Services, AdvertFaults, ::testing::ValuesIn(kModes), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

} // namespace
