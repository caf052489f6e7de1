// The four missions in turn with a gunner at the controls, again and again: the heap stays flat
// from one round to the next, the scene does not pile up objects, and (in a long run) the late
// frames cost what the early ones did. By default a short round; SALVO_SOAK_SECONDS=1800 is
// the half-hour soak that tools/test.sh runs under the sanitizers.
#include <gtest/gtest.h>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/bullet/BulletPhysics.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/recast/RecastNavigation.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestEngines.h"

#if defined(__SANITIZE_ADDRESS__)
#define SALVO_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALVO_SOAK_ASAN 1
#endif
#endif
#ifdef SALVO_SOAK_ASAN
// The sanitizer runtime's own count (g++ ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60;
const char* const kMissions[] = {"rocketsScene1", "rocketsScene2", "rocketsScene3", "rocketsScene4"};

// Bytes the program holds on the heap now.
std::size_t liveHeap() {
#ifdef SALVO_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// This thread's processor time: unlike the wall clock, untouched by whatever else the machine runs.
double threadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double p99(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// Turns, changes the power and fires now and then, as a restless player would.
class Gunner {
public:
    explicit Gunner(unsigned seed) : rng_(seed) {}
    FrameInput next() {
        FrameInput in;
        if (--untilShot_ <= 0) {
            in.keysDown.push_back(Key::Space);
            untilShot_ = pick(150, 300);
        }
        if (--untilTurn_ <= 0) {
            held_ = pick(0, 4);
            untilTurn_ = pick(10, 60);
        }
        static constexpr Key kHeld[] = {Key::Left, Key::Right, Key::Up, Key::Down};
        if (held_ < 4) in.keysHeld.push_back(kHeld[held_]);
        if (pick(0, 90) == 0) in.keysDown.push_back(pick(0, 1) ? Key::Plus : Key::Minus);
        return in;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::mt19937 rng_;
    int untilShot_ = 60, untilTurn_ = 0, held_ = 4;
};

double soakSeconds() {
    const char* s = std::getenv("SALVO_SOAK_SECONDS");
    return s ? std::atof(s) : 0;
}

} // namespace

TEST(Soak, TheMissionsInTurnKeepTheHeapAndTheFrameCostFlat) {
    const double full = soakSeconds();
    const bool longRun = full > 0;
    // A long run gives each mission a minute a round; the short one three rounds of 10 s.
    const double perMission = longRun ? 60 : 10;
    const int rounds = longRun ? std::max(3, int(full / (perMission * 4) + 0.5)) : 3;
    const auto cache = std::filesystem::temp_directory_path() / ("salvo-soak-" + std::to_string(::getpid()));
    std::filesystem::remove_all(cache);
    {
        std::unique_ptr<Engine> eOwner =
            withGame({.seed = 7, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
        Engine& e = *eOwner;
        e.setPhysics(makeBulletPhysics());
        e.setNavigation(makeRecastNavigation({.cacheDir = cache.string()}));
        ASSERT_EQ(e.scenes().loadBuildList(), "");
        Gunner gunner(7);

        // heap[r][m]: live bytes 5 s into mission m of round r; cost[r]: frame processor times of round r.
        std::vector<std::vector<std::size_t>> heap(static_cast<std::size_t>(rounds));
        std::vector<std::vector<double>> cost(static_cast<std::size_t>(rounds));
        const int frames = int(perMission / kDt);
        for (auto& c : cost) c.reserve(std::size(kMissions) * std::size_t(frames)); // before any heap reading
        std::size_t mostObjects = 0;
        for (int r = 0; r < rounds; ++r) {
            for (const char* mission : kMissions) {
                SCOPED_TRACE(std::string(mission) + ", round " + std::to_string(r + 1));
                ASSERT_EQ(e.scenes().loadNow(mission), "");
                e.clock().setScale(1); // as leaving a mission through its menu does
                std::size_t objectsAtStart = 0;
                for (int f = 0; f < frames; ++f) {
                    const double before = threadMs();
                    e.frame(kDt, gunner.next());
                    cost[std::size_t(r)].push_back(threadMs() - before);
                    if (f == int(5 / kDt)) {
                        heap[std::size_t(r)].push_back(liveHeap());
                        objectsAtStart = e.world().objectCount();
                    }
                }
                ASSERT_EQ(e.scenes().currentName(), mission) << "the mission left by itself";
                // Rockets, debris and effects come and go; they must not pile up.
                EXPECT_LT(e.world().objectCount(), objectsAtStart + 200);
                mostObjects = std::max(mostObjects, e.world().objectCount());
            }
        }

        // The first round fills caches (meshes, textures, pools, the navigation mesh of the
        // largest battlefield); from the second on, a round must end where the one before it did.
        const std::size_t slack = 2u << 20;
        for (int r = 2; r < rounds; ++r) {
            for (std::size_t m = 0; m < std::size(kMissions); ++m) {
                EXPECT_LE(heap[std::size_t(r)][m], heap[1][m] + slack)
                    << kMissions[m] << " holds more in round " << r + 1 << " than in round 2";
            }
        }

        // Start and end are two rounds each, the start's dearer and the end's cheaper round,
        // so that one round disturbed by the machine does not decide it either way.
        const double first = std::max(p99(cost[1]), p99(cost[2]));
        const double last = std::min(p99(cost[std::size_t(rounds - 2)]), p99(cost.back()));
        for (const auto& c : cost) std::printf(" %.3f", p99(c));
        std::printf("\n");
        std::printf(
            "soak: %d rounds of %g s a mission; heap %.1f MB -> %.1f MB; frame p99 %.3f ms -> %.3f ms; "
            "at most %zu objects\n",
            rounds, perMission, double(heap.front().front()) / 1e6, double(heap.back().back()) / 1e6, first,
            last, mostObjects);
        // Processor time, not wall time, but still a measurement: judged only in the long soak.
        if (longRun) {
            EXPECT_LE(last, first * 1.1 + 0.02) << "late frames cost more than early ones";
        }
    }
    std::filesystem::remove_all(cache);
}
