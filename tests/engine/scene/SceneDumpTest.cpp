// The dump as a tester reads it: a unique path for every object, and the engine's state on top.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

class SceneDumpTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(e.scenes().loadBuildList(), ""); }

    std::unique_ptr<Engine> eOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    Engine& e = *eOwner;
};

// Every scene of the game, as built: no two objects share a path, and each path finds its object.
TEST_F(SceneDumpTest, EveryObjectOfEveryScenePathIsUniqueAndFindsIt) {
    // Counts paths with an index in them, to prove that the loop met siblings of the same name.
    int shared = 0;
    for (const std::string& scene : e.scenes().buildList()) {
        SCOPED_TRACE(scene);
        ASSERT_EQ(e.scenes().loadNow(scene), "");
        std::set<std::string> seen;
        for (SceneObject* o : e.world().objects()) {
            // Objects marked destroyed may still be in the list; only live ones need a path.
            if (o->destroyed()) continue;
            const std::string path = e.world().pathOf(*o);
            // insert reports false when the path is already in the set, which is how a duplicate
            // shows.
            EXPECT_TRUE(seen.insert(path).second) << path;
            EXPECT_EQ(e.world().findByPath(path), o) << path;
            shared += path.find("[1]") != std::string::npos;
        }
    }
    EXPECT_GT(shared, 0) << "the scenes have same-named siblings, so the indexes were exercised";
}

TEST_F(SceneDumpTest, TopLevelHoldsTheClockTheAudioAndALoadInProgress) {
    ASSERT_EQ(e.scenes().loadNow("MainMenu"), "");
    for (int i = 0; i < 3; ++i) e.frame(0.02);
    e.audio().setVolume(0.25f);
    e.audio().setPaused(true);
    // The smallest budget spreads the load over many frames, so it is still under way after the
    // two below.
    e.scenes().setAsyncBudget(1);
    auto load = e.scenes().loadAsync("rocketsScene1");
    e.frame(0.02);
    e.frame(0.02);
    // The load fields checked below mean something only while the load is unfinished.
    ASSERT_FALSE(load->isDone());

    SceneDumpInfo info = dumpInfoOf(e);
    EXPECT_EQ(info.sceneName, "MainMenu");
    // Three frames before the load request and two after it; at 0.02 s each they also give the 0.1
    // s of both clocks.
    EXPECT_EQ(info.frame, 5u);
    EXPECT_NEAR(info.gameTime, 0.1, 1e-9);
    EXPECT_NEAR(info.realTime, 0.1, 1e-9);
    // 0.25 is exact in binary, so it can be compared exactly here and is printed as 0.25 in the
    // dump.
    EXPECT_EQ(info.volume, 0.25f);
    EXPECT_TRUE(info.paused);
    EXPECT_EQ(info.loadScene, "rocketsScene1");
    EXPECT_GT(info.loadProgress, 0.0f);
    EXPECT_LT(info.loadProgress, 1.0f);
    // A section supplied by the caller comes out as a top-level key beside the engine's own.
    Value extra = Value::object();
    extra.set("showing", Value::array());
    info.sections.emplace_back("adverts", extra);
    const std::string dump = dumpWorld(e.world(), info);
    // These searches match the layout as well as the values, so a change of indentation or key
    // order in the dump breaks them.
    EXPECT_NE(dump.find("\"load\": {\n    \"progress\": "), std::string::npos) << dump.substr(0, 400);
    EXPECT_NE(dump.find("\"scene\": \"rocketsScene1\""), std::string::npos);
    EXPECT_NE(dump.find("\"audio\": {\n    \"paused\": true,\n    \"volume\": 0.25\n  }"), std::string::npos);
    EXPECT_NE(dump.find("\"adverts\": {\n    \"showing\": []\n  }"), std::string::npos);

    while (!load->isDone()) e.frame(0.02);
    EXPECT_EQ(dumpInfoOf(e).loadScene, "");
}

} // namespace
