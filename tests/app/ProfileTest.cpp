// The --profile report: its quantiles, and memory that stays put however long the run.
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <sstream>
#include <string>
#include <vector>

#include "app/Profile.h"

namespace {

TEST(ProfileSpread, QuantilesAreExactToTheUnitThenWithinAFifthOfAPercent) {
    app::Spread counts; // whole numbers, as allocations are
    for (int v : {0, 0, 0, 1, 2, 2, 7, 255, 40000}) counts.add(v);
    EXPECT_EQ(counts.count(), 9u);
    EXPECT_EQ(counts.quantile(0), 0);
    EXPECT_EQ(counts.quantile(0.5), 2);
    EXPECT_EQ(counts.quantile(0.75), 7);
    EXPECT_EQ(counts.quantile(0.875), 255);
    EXPECT_NEAR(counts.quantile(1), 40000, 40000 * 0.002);
    EXPECT_EQ(counts.max(), 40000);

    app::Spread ms(1e-4); // milliseconds to four places
    for (double v : {0.0123, 0.0123, 0.0007, 1.5, 16.7}) ms.add(v);
    EXPECT_DOUBLE_EQ(ms.quantile(0), 0.0007);
    EXPECT_DOUBLE_EQ(ms.quantile(0.5), 0.0123);
    EXPECT_NEAR(ms.quantile(0.75), 1.5, 1.5 * 0.002);
    EXPECT_DOUBLE_EQ(ms.quantile(1), 16.7) << "never above the largest sample";
    EXPECT_EQ(app::Spread().quantile(0.5), 0);
}

TEST(ProfileReport, AnHourOfFramesTakesNoMoreMemoryThanAMinute) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "heap figures come from glibc";
#else
    auto heap = [] {
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks + m.hblkhd);
    };
    {
        const double before = heap();
        std::vector<char> probe(1 << 20, 1);
        if (heap() - before < 1e6) GTEST_SKIP() << "this allocator does not report to mallinfo2";
    }
    app::ProfileReport report;
    engine::FrameProfile f;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // Times spread like a real run's, from microseconds to a slow frame.
            for (std::size_t p = 0; p < f.seconds.size(); ++p)
                f.seconds[p] = 1e-6 * double((i * 7919 + int(p) * 104729) % 20000);
            report.add(i % 600 < 300 ? "rocketsScene1" : "Pause", f, std::uint64_t(i % 5));
        }
    };
    frames(60 * 60); // a minute at 60 fps
    const double minute = heap();
    frames(60 * 60 * 60);
    EXPECT_LT(heap() - minute, 256.0 * 1024) << "bytes gained by 59 more minutes";
    std::ostringstream out;
    report.print(out);
    EXPECT_NE(out.str().find("profile: scene \"rocketsScene1\""), std::string::npos) << out.str();
#endif
}

} // namespace
