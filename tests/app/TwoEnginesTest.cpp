// Two engines in one process, set up as the executable sets one up, played frame about frame:
// each keeps its own store file, its own adverts and its own class-wide values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "ads/AdsManager.h"
#include "ads/adInitialize.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/sqlite/SqlitePreferences.h"
#include "engine/ui/UiText.h"
#include "flow/MainMenuController.h"
#include "flow/Pause.h"
#include "packs/TouchDispatcher.h"
#include "packs/ads/AdServices.h"
#include "tests/support/TestEngines.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr double kDt = 1.0 / 60;

struct Player {
    Player(const fs::path& store, float fill)
        : file(store.string()),
          owner(app::makeGameEngine(
              {.config = {.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"},
               .prefs = openSqlitePreferences(file),
               .ads = packs::AdsChoice{.fillRate = fill},
               .physics = false,
               .navigation = false})),
          e(*owner) {
        EXPECT_EQ(e.scenes().loadBuildList(), "");
    }
    game::AdsManager* ads() { return game::AdsManager::Instance(e.world()); }
    std::string cashShown() {
        auto* menu = e.world().findComponent<game::MainMenuController>();
        return menu && menu->DollarText ? menu->DollarText->text : "(no main menu)";
    }

    std::string file;
    std::unique_ptr<Engine> owner;
    Engine& e;
};

class TwoEngines : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/salvo-two-engines-XXXXXX";
        dir = mkdtemp(tmpl);
        filled = std::make_unique<Player>(dir / "filled.db", 1.0f);
        unfilled = std::make_unique<Player>(dir / "unfilled.db", 0.0f);
    }
    void TearDown() override {
        filled.reset();
        unfilled.reset();
        fs::remove_all(dir);
    }
    // Frames in turn: one of the first engine, then one of the second.
    void alternate(double seconds) {
        for (long i = std::lround(seconds / kDt); i > 0; --i) {
            filled->e.frame(kDt);
            unfilled->e.frame(kDt);
        }
    }

    fs::path dir;
    std::unique_ptr<Player> filled, unfilled;
};

TEST_F(TwoEngines, EachKeepsItsOwnStoreAdvertsAndClassWideValues) {
    // The first engine's player has saved money; the second one's store is new.
    filled->e.prefs().setInt("cash", 500);
    ASSERT_EQ(filled->e.scenes().loadNow("Boot"), "");
    ASSERT_EQ(unfilled->e.scenes().loadNow("Boot"), "");
    alternate(8); // start-up, splash, main menu, and every first advert request answered
    ASSERT_EQ(filled->e.scenes().currentName(), "MainMenu");
    ASSERT_EQ(unfilled->e.scenes().currentName(), "MainMenu");

    // Stores: each menu shows its own cash, and each file holds only its own writes.
    EXPECT_EQ(filled->cashShown(), "500");
    EXPECT_EQ(unfilled->cashShown(), "0") << "a fresh store's menu writes and shows 0";
    EXPECT_EQ(openSqlitePreferences(filled->file)->all(), filled->e.prefs().backend().all());
    EXPECT_EQ(openSqlitePreferences(unfilled->file)->all(), unfilled->e.prefs().backend().all());
    std::int32_t cash = -1;
    EXPECT_TRUE(openSqlitePreferences(unfilled->file)->get("cash", cash));
    EXPECT_EQ(cash, 0);

    // Adverts: each engine's start-up ran (the latch is its own) over its own services.
    game::AdsManager* a = filled->ads();
    game::AdsManager* b = unfilled->ads();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(&a->world(), &filled->e.world());
    EXPECT_EQ(&b->world(), &unfilled->e.world());
    EXPECT_FALSE(game::adInitialize::statics(filled->e).initializeOnce);
    EXPECT_FALSE(game::adInitialize::statics(unfilled->e).initializeOnce);
    ASSERT_TRUE(a->bannerView && b->bannerView && a->rewardBasedVideo && b->rewardBasedVideo);
    EXPECT_NE(a->rewardBasedVideo, b->rewardBasedVideo) << "one shared video per engine, not per process";
    EXPECT_TRUE(a->bannerView->isOnScreen()) << "filled, and shown by the menu";
    EXPECT_FALSE(b->bannerView->isOnScreen()) << "no fill: nothing to show";
    EXPECT_TRUE(a->rewardBasedVideo->isLoaded());
    EXPECT_FALSE(b->rewardBasedVideo->isLoaded());
    EXPECT_EQ(packs::AdServices::of(filled->e).settings().fillRate, 1.0f);
    EXPECT_EQ(packs::AdServices::of(unfilled->e).settings().fillRate, 0.0f);
    EXPECT_TRUE(game::MainMenuController::statics(filled->e).isMenuAds);
    EXPECT_TRUE(game::MainMenuController::statics(unfilled->e).isMenuAds);

    // A watched rewarded video pays only the engine that showed it.
    a->ShowRewardBasedVideo();
    alternate(6);
    EXPECT_EQ(filled->e.prefs().getInt("cash"), 600);
    EXPECT_EQ(unfilled->e.prefs().getInt("cash"), 0);

    // Missions: pausing one leaves the other playing.
    ASSERT_EQ(filled->e.scenes().loadNow("rocketsScene1"), "");
    ASSERT_EQ(unfilled->e.scenes().loadNow("rocketsScene1"), "");
    alternate(0.5);
    filled->e.world().findComponent<game::Pause>()->pause(); // the pause button
    alternate(2);
    EXPECT_TRUE(game::Pause::statics(filled->e).p);
    EXPECT_TRUE(filled->e.suspended()) << "the pause's interstitial is up";
    EXPECT_FALSE(game::Pause::statics(unfilled->e).p);
    EXPECT_FALSE(unfilled->e.suspended());
    EXPECT_EQ(unfilled->e.clock().scale(), 1);
    EXPECT_EQ(a, filled->ads()) << "the first manager survived the scene change";

    // Single-instance lookups stay in their own world.
    packs::TouchDispatcher& da = packs::TouchDispatcher::instance(filled->e.world());
    EXPECT_EQ(packs::TouchDispatcher::existing(unfilled->e.world()), nullptr);
    packs::TouchDispatcher& db = packs::TouchDispatcher::instance(unfilled->e.world());
    EXPECT_NE(&da, &db);
    EXPECT_EQ(packs::TouchDispatcher::existing(filled->e.world()), &da);
}

// Which classes exist is each engine's own business: an engine knows its own classes and
// exactly those it was given, and scene data can name no others.
TEST(EngineRegistry, AnEngineKnowsOnlyTheClassesItWasGiven) {
    Engine bare(EngineConfig{.assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    std::unique_ptr<Engine> gameOwner = withGame();
    Engine& game = *gameOwner;
    EXPECT_NE(bare.components().find("RigidBody"), nullptr) << "the engine's own classes are always there";
    EXPECT_EQ(bare.components().find("Fire"), nullptr);
    EXPECT_EQ(bare.components().find<game::Pause>(), nullptr);
    ASSERT_NE(game.components().find("Fire"), nullptr);
    EXPECT_EQ(game.components().find<game::Pause>(), game.components().find("Pause"));
    EXPECT_NE(game.components().find("RigidBody"), bare.components().find("RigidBody"));

    ASSERT_EQ(bare.scenes().loadBuildList(), "");
    const std::string err = bare.scenes().loadNow("Boot");
    EXPECT_NE(err.find("unknown component type \"SettingsApplier\""), std::string::npos) << err;
}

// Every class described in the sources is in the registration call of its folder: a class
// left out would only show when a scene naming it failed to load.
TEST(EngineRegistry, TheGameRegistersEveryClassItDescribes) {
    std::unique_ptr<Engine> eOwner = withGame();
    Engine& e = *eOwner;
    const std::regex described(R"(^ENGINE_COMPONENT\((\w+)\))");
    int seen = 0;
    for (const char* folder :
         {"engine", "packs", "common", "artillery", "targets", "flow", "hud", "ads", "app"}) {
        for (const auto& f : fs::recursive_directory_iterator(fs::path(SALVO_SOURCE_DIR) / folder)) {
            if (f.path().extension() != ".cpp") continue;
            std::ifstream in(f.path());
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                if (!std::regex_search(line, m, described)) continue;
                ++seen;
                EXPECT_NE(e.components().find(m[1].str()), nullptr) << m[1] << " in " << f.path();
            }
        }
    }
    EXPECT_EQ(seen, int(e.components().all().size())) << "and nothing is registered twice or from elsewhere";
}

} // namespace
