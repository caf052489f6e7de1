// An explosion's sound: one clip at random from its own list (the same ones for a seed),
// heard from where it is, and the effect gone when its sound and particles are over.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Mastering.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

class ExplosionEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setStderr(false);
        ASSERT_EQ(e.scenes().loadBuildList(), "");
    }
    void TearDown() override { log::setStderr(true); }
    SceneObject* blast(const char* name, Vec3 at) {
        TemplateRef t;
        EXPECT_EQ(e.scenes().templates().get(name, t), "");
        return e.world().instantiate(t, at, Quat::identity());
    }
    const SoundPlay* lastHeard() {
        const RecentSounds& s = e.audio().recentSounds();
        return s.empty() ? nullptr : &s.back();
    }
    std::unique_ptr<Engine> eOwner = withGame({.assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    Engine& e = *eOwner; // the shipped templates
};

TEST_F(ExplosionEffectTest, EachBlastPicksFromItsOwnListAndASeedPicksTheSameAgain) {
    struct Case {
        const char* name;
        std::set<std::string> clips;
    } cases[] = {
        {"Explosion", {"sounds/explosion1.wav", "sounds/explosion3.wav", "sounds/explosion4.wav"}},
        {"BigExplosion", {"sounds/explosion2.wav", "sounds/explosion5.wav"}},
    };
    for (const Case& c : cases) {
        auto picks = [&](std::uint64_t seed) {
            e.random().reseed(seed);
            std::vector<std::string> got;
            for (int i = 0; i < 16; ++i) {
                e.audio().clearRecentSounds();
                blast(c.name, {0, 0, 20});
                got.push_back(lastHeard() ? lastHeard()->clip.name : "");
            }
            return got;
        };
        const std::vector<std::string> a = picks(7);
        EXPECT_EQ(picks(7), a) << c.name;
        EXPECT_NE(picks(8), a) << c.name;
        EXPECT_EQ(std::set<std::string>(a.begin(), a.end()), c.clips)
            << c.name << ": every clip, and none other";
    }
}

TEST_F(ExplosionEffectTest, IsHeardFromWhereItIsLeftOrRightOfTheListener) {
    e.audio().setListener({0, 2, 0}, Quat::identity()); // facing +z
    struct Case {
        Vec3 at;
        bool right;
    } cases[] = {{{120, 0, 90}, true}, {{-120, 0, 90}, false}};
    for (const Case& c : cases) {
        blast("BigExplosion", c.at);
        const SoundPlay* p = lastHeard();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->params.positional);
        // A blast carries farther than the system's 10 m of full loudness.
        EXPECT_NEAR(p->mix.gain, 100 / std::sqrt(120 * 120 + 2 * 2 + 90 * 90.0f), 1e-3f);
        const StereoGains g = stereoGains(p->mix);
        EXPECT_EQ(g.right > 2 * g.left, c.right);
        EXPECT_EQ(g.left > 2 * g.right, !c.right);
    }
}

TEST_F(ExplosionEffectTest, GoesWhenItsSoundAndParticlesAreOverAndIsSilentWithSoundOff) {
    for (int sound : {1, 0}) {
        e.prefs().setInt("sound", sound);
        e.audio().clearRecentSounds();
        ObjectRef fx = blast("BigExplosion", {0, 0, 30});
        EXPECT_EQ(lastHeard() != nullptr, sound == 1);
        e.frame(1.0 / 60);
        ASSERT_NE(fx.get(), nullptr) << "its particles still fly";
        int frames = 0;
        while (fx.get() && frames < 60 * 10) e.frame(1.0 / 60), ++frames;
        EXPECT_EQ(fx.get(), nullptr) << "sound " << sound;
        EXPECT_GT(frames, 60) << "the debris falls for more than a second";
    }
}

} // namespace
