// Health, regeneration and the explosion of the one destructible-target component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TargetBunker.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "flow/Pause.h"
#include "packs/weapons/RocketTube.h"
#include "tests/support/GameAssetComponents.h"

using namespace engine;
using namespace game;

namespace {

class TargetBunkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::loadedTubeDetonations() = 0;
        ASSERT_EQ(e.scenes().loadBuildList(), "");
    }

    TargetBunker& target(const char* tag, const char* name = "Target") {
        SceneObject& o = e.world().createObject(name);
        o.setTag(tag);
        return o.addComponent<TargetBunker>();
    }
    void frames(int n, double dt = 1.0 / 64) {
        for (int i = 0; i < n; ++i) e.frame(dt);
    }

    std::unique_ptr<Engine> eOwner = overGameAssets();
    Engine& e = *eOwner;
};

} // namespace

TEST_F(TargetBunkerTest, DamageNeverGoesBelowZeroAndNegativeDamageHeals) {
    struct Case {
        float start;
        std::vector<float> hits;
        float health;
    };
    const Case cases[] = {
        {100, {30}, 70},    {100, {100}, 0},   {100, {250}, 0},
        {100, {60, 60}, 0}, {100, {-10}, 110}, {0, {-5}, 5},
    };
    for (const Case& c : cases) {
        TargetBunker& t = target("Untagged");
        t.BunkerHealth = c.start;
        for (float h : c.hits) t.object().sendMessage("Damage", h);
        EXPECT_FLOAT_EQ(t.BunkerHealth, c.health);
        e.world().destroyImmediate(t.object());
    }
}

TEST_F(TargetBunkerTest, AnIntegerDamageMessageWearsTheTargetDown) {
    TargetBunker& t = target("Player");
    EXPECT_EQ(t.object().sendMessage("Damage", 7), 1);
    EXPECT_FLOAT_EQ(t.BunkerHealth, 93);
}

TEST_F(TargetBunkerTest, RegeneratesInGameTime) {
    // dt 1/64 is exact in binary, so the 2 s of the timer are exactly 128 frames of game time at scale 1.
    struct Case {
        float scale;
        int framesToStep;
    };
    const Case cases[] = {{1, 129}, {0.5f, 256}}; // the first frame counted 1/64 at scale 1
    for (const Case& c : cases) {
        TargetBunker& t = target("Enemy");
        t.BunkerHealth = 40;
        e.frame(1.0 / 64); // starts; its first tick already counts a frame
        e.clock().setScale(c.scale);
        int n = 1;
        while (t.BunkerHealth == 40 && n < 1000) {
            e.frame(1.0 / 64);
            ++n;
        }
        EXPECT_EQ(n, c.framesToStep) << "scale " << c.scale;
        EXPECT_FLOAT_EQ(t.BunkerHealth, 40.25f);
        EXPECT_EQ(t.healthRegenTimer, 0);
        e.clock().setScale(1);
        e.world().destroyImmediate(t.object());
    }
    // At scale 0 the timer stands still.
    TargetBunker& t = target("Enemy");
    t.BunkerHealth = 40;
    e.clock().setScale(0);
    frames(500);
    EXPECT_FLOAT_EQ(t.BunkerHealth, 40);
    EXPECT_EQ(t.healthRegenTimer, 0);
}

TEST_F(TargetBunkerTest, ARegenerationStepOvershootsTheMaximumOnce) {
    TargetBunker& t = target("Enemy");
    t.BunkerHealth = 99.9f;
    // These 6.25 s have room for three steps of 129 frames. The first takes 99.9 to 100.15, and a
    // health above 100 gets no more.
    frames(400);
    EXPECT_NEAR(t.BunkerHealth, 100.15f, 1e-4f);
}

TEST_F(TargetBunkerTest, AnEnemyExplodesOnceAtTheNextTickAndLeavesItsWreck) {
    ASSERT_EQ(e.scenes().loadNow("Targets"), "");
    SceneObject* enemy = e.world().findByName("Bunker");
    ASSERT_NE(enemy, nullptr);
    auto* tb = enemy->getComponent<TargetBunker>();
    ObjectRef ref = enemy;
    e.frame(1.0 / 60);
    tb->Damage(60);
    tb->Damage(60); // two hits in one step: one explosion
    EXPECT_TRUE(ref.exists());
    e.frame(1.0 / 60);
    EXPECT_FALSE(ref.exists());
    EXPECT_EQ(e.world().findAllWithTag("TestExplosion").size(), 1u);
    SceneObject* wreck = e.world().findByName("Bunker Wreck");
    ASSERT_NE(wreck, nullptr);
    EXPECT_TRUE(wreck->activeInHierarchy());
    EXPECT_EQ(wreck->transform().parent(), nullptr);
    EXPECT_NEAR(wreck->transform().position().x, 10, 1e-4f); // kept its world pose
    EXPECT_EQ(gametest::loadedTubeDetonations(),
              2); // two loaded tubes, one on an active child; the inactive child's is skipped
    EXPECT_TRUE(e.world().findAllWithTag("Enemy").empty());
}

TEST_F(TargetBunkerTest, ThePlayersGunEndsTheMissionOnceAndStays) {
    ASSERT_EQ(e.scenes().loadNow("Targets"), "");
    SceneObject* gun = e.world().findWithTag("Player");
    ASSERT_NE(gun, nullptr);
    auto* tb = gun->getComponent<TargetBunker>();
    SceneObject* topView = gun->transform().find("First Person Controls/Player/TopViewCam")
                               ? &gun->transform().find("First Person Controls/Player/TopViewCam")->object()
                               : nullptr;
    ASSERT_NE(topView, nullptr);
    e.frame(1.0 / 60);
    tb->Damage(500);
    e.frame(1.0 / 60);
    EXPECT_TRUE(Pause::statics(e).Gameover);
    EXPECT_FALSE(tb->enabled());
    EXPECT_FALSE(topView->activeSelf());
    SceneObject* dialog = e.world().findByPath("Canvas/GameOver");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->activeSelf());
    // Still there, still tagged; later hits leave it at 0 and nothing explodes again.
    gun->sendMessage("Damage", 10);
    for (int i = 0; i < 5; ++i) e.frame(1.0 / 60);
    EXPECT_EQ(e.world().findWithTag("Player"), gun);
    EXPECT_EQ(tb->BunkerHealth, 0);
    EXPECT_EQ(e.world().findAllWithTag("TestExplosion").size(), 1u);
}
