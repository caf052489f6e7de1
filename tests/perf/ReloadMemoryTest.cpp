// Reloading a mission, as its restart button does, must not leave memory behind. Each load is
// followed by a 10 s fight (rockets fired, turrets shooting back), so what a battle creates is
// torn down too. The first load legitimately grows the heap (templates are read once, pools
// reach their size); from reload 2 on, the live heap must stay where it was.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/bullet/BulletPhysics.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/recast/RecastNavigation.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestEngines.h"

#if defined(__SANITIZE_ADDRESS__)
#define SALVO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALVO_OWN_ALLOCATOR 1
#endif
#endif

namespace {

constexpr int kReloads = 20;
constexpr int kSteadyFrom = 2;
constexpr int kFightFrames = 600; // 10 s: shots, explosions, turret fire, delayed calls coming due
constexpr std::size_t kMargin =
    32 * 1024; // allocator rounding and containers settling; a leaked object per reload would exceed it

// Bytes in use on the heap, small blocks and mapped ones, over all arenas.
std::size_t liveHeap() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

class ReloadMemory : public ::testing::TestWithParam<const char*> {
public:
    void SetUp() override { std::filesystem::create_directories(cache_); }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(cache_, ec);
    }

    const std::string cache_ =
        (std::filesystem::temp_directory_path() / ("salvo-reload-test-" + std::to_string(::getpid())))
            .string();
};

TEST_P(ReloadMemory, LiveHeapDoesNotGrowOverReloads) {
#ifdef SALVO_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#endif
    const std::string mission = GetParam();
    std::vector<std::size_t> after;
    {
        std::unique_ptr<engine::Engine> eOwner =
            withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
        engine::Engine& e = *eOwner;
        e.setPhysics(engine::makeBulletPhysics());
        e.setNavigation(engine::makeRecastNavigation({.cacheDir = cache_, .buildThreads = 1}));
        ASSERT_EQ(e.scenes().loadBuildList(), "");
        for (int reload = 1; reload <= kReloads; ++reload) {
            ASSERT_EQ(e.scenes().loadNow(mission), "") << reload;
            e.frame(1.0 / 60); // everything starts, the mesh is made or read
            after.push_back(liveHeap());
            bool fired = false;
            for (int f = 0; f < kFightFrames; ++f) {
                if (f % 180 == 1 || f % 180 == 2)
                    e.queueUiPress(e.world().findByPath("HUD/FireButton"), f % 180 == 1);
                e.frame(1.0 / 60);
                fired = fired || e.world().findWithTag("Rocket");
            }
            ASSERT_TRUE(fired) << "reload " << reload << ": the fire button launched nothing";
        }
    }
    const std::size_t steady = after[kSteadyFrom - 1], last = after.back();
    std::string series;
    for (std::size_t b : after) series += " " + std::to_string(b);
    EXPECT_LE(last, steady + kMargin)
        << mission << ": the live heap grew by " << (last - steady) << " bytes from reload " << kSteadyFrom
        << " to " << kReloads << "; after each reload:" << series;
}

INSTANTIATE_TEST_SUITE_P(Missions, ReloadMemory,
                         ::testing::Values("rocketsScene1", "rocketsScene2", "rocketsScene3",
                                           "rocketsScene4"));

} // namespace
