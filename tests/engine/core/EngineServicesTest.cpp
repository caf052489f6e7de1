// The small services every part of the game leans on: the random source, the clock's
// clamping, and opening external addresses.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;

TEST(Random, IntegerRangeExcludesItsUpperBoundAndCoversTheRest) {
    Random r(7);
    std::map<int, int> seen;
    for (int i = 0; i < 40000; ++i) ++seen[r.range(0, 4)];
    ASSERT_EQ(seen.size(), 4u);
    for (auto& [v, n] : seen) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 4);
        EXPECT_NEAR(n, 10000, 500) << v; // each value equally likely
    }
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(6, 3), 6);
    for (int i = 0; i < 1000; ++i) {
        int v = r.range(-3, -1);
        EXPECT_TRUE(v == -3 || v == -2);
    }
}

TEST(Random, FloatRangeIncludesBothBoundsAndSphereStaysInside) {
    Random r(3);
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        float v = r.value();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        Vec3 p = r.insideUnitSphere();
        ASSERT_LE(p.sqrLength(), 1.0f);
    }
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
    for (int i = 0; i < 1000; ++i) {
        float v = r.range(-0.5f, 0.5f);
        EXPECT_GE(v, -0.5f);
        EXPECT_LE(v, 0.5f);
    }
}

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        std::uint64_t x = a.next();
        EXPECT_EQ(x, b.next());
        differs |= x != c.next();
    }
    EXPECT_TRUE(differs);
}

TEST(Clock, LongFramesAreClampedAndTimeScaleFeedsPhysicsSteps) {
    struct Case {
        float scale;
        double dt;
        int frames;
        int physicsTicks;
        double gameTime;
    };
    const Case cases[] = {
        {1, 0.02, 50, 50, 1.0},    {1, 1.0 / 60, 60, 50, 1.0}, {0.5, 1.0 / 60, 60, 25, 0.5},
        {0, 1.0 / 60, 60, 0, 0.0}, {1, 5.0, 1, 5, 0.1}, // a stall counts as 0.1 s
    };
    for (const Case& c : cases) {
        Clock clock;
        clock.setScale(c.scale);
        int ticks = 0;
        for (int i = 0; i < c.frames; ++i) ticks += clock.beginFrame(c.dt);
        EXPECT_EQ(ticks, c.physicsTicks) << "scale " << c.scale << " dt " << c.dt;
        EXPECT_NEAR(clock.nowPrecise(), c.gameTime, 1e-9);
        EXPECT_EQ(clock.frame(), std::uint64_t(c.frames));
    }
}

TEST(Engine, OpensOnlyHttpsAddresses) {
    Engine e;
    LogCapture logs;
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/games", true},
        {"http://example.org/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://?q=1", false},
        {"https://user@/x", false},
        {"https://:443/", false},
        {"https://user@example.org:443/a?b#c", true},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"--help https://x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(e.openUrl(c.url), c.opened) << c.url;
    ASSERT_EQ(e.openedUrls().size(), 2u);
    EXPECT_EQ(e.openedUrls()[0], "https://example.org/games");
    EXPECT_TRUE(logs.contains("refused to open address \"https:///etc/passwd\": it names no host"));
    EXPECT_TRUE(logs.contains("refused to open address \"http://example.org/\""));
}
