// A block given back serves the next request of its size, aligned as vector maths needs, and
// holds what was asked (SQLite's resize relies on it).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/KeptBlocks.h"

namespace {

using namespace engine;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

bool aligned(const void* p, std::size_t to) {
    return reinterpret_cast<std::uintptr_t>(p) % to == 0;
}

TEST(KeptBlocks, AGivenBackBlockServesTheNextOfItsSizeOnly) {
    if (kSanitized)
        GTEST_SKIP() << "the address sanitizer's build keeps no block, to catch reads after a free";
    struct Case {
        std::size_t size, sameClass, otherClass;
    };
    // A tree node's size, a body's, an array grown past 1 KB, and one too large to keep.
    const Case cases[] = {{48, 33, 49}, {600, 593, 609}, {3000, 4096, 4097}, {300 << 10, 300 << 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* block = blocks::take(c.size);
        EXPECT_TRUE(aligned(block, 16));
        EXPECT_GE(blocks::capacity(block), c.size);
        EXPECT_EQ(blocks::capacity(block), blocks::roundUp(c.size));
        blocks::give(block);
        void* other = blocks::take(c.otherClass);
        void* again = blocks::take(c.sameClass);
        EXPECT_NE(other, block);
        if (c.size > (256 << 10))
            EXPECT_EQ(blocks::capacity(again), c.sameClass) << "a block this large is not kept";
        else
            EXPECT_EQ(again, block);
        blocks::give(other);
        blocks::give(again);
    }
}

// Blocks of one size taken one after another lie side by side, so a library's pass over the
// bodies of a volley reads memory in order; storage taken apart neither breaks that nor is
// given to a small block, and waits for the next request of its own size.
TEST(KeptBlocks, BlocksTakenInTurnLieSideBySideAndApartOnesStayApart) {
    if (kSanitized) GTEST_SKIP() << "the address sanitizer's build takes each block from the heap";
    constexpr std::size_t kSize = 1000, kStride = 16 + 1008, kApart = 7777, kApartStride = 16 + 7792;
    std::vector<char*> small, apart;
    for (int i = 0; i < 256; ++i) {
        small.push_back(static_cast<char*>(blocks::take(kSize)));
        if (i % 16 == 0) apart.push_back(static_cast<char*>(blocks::takeApart(kApart)));
    }
    int adjacent = 0;
    for (std::size_t i = 1; i < small.size(); ++i)
        adjacent += small[i] - small[i - 1] == std::ptrdiff_t(kStride);
    // A few may come from blocks given back earlier in the run, and runs end now and then.
    EXPECT_GE(adjacent, 200);
    int apartAdjacent = 0;
    for (std::size_t i = 1; i < apart.size(); ++i)
        apartAdjacent += apart[i] - apart[i - 1] == std::ptrdiff_t(kApartStride);
    EXPECT_GE(apartAdjacent, 12);
    for (char* a : apart) {
        EXPECT_TRUE(aligned(a, 16));
        EXPECT_EQ(blocks::capacity(a), 7792u);
    }
    char* given = apart.back();
    apart.pop_back();
    blocks::give(given);
    void* other = blocks::take(7792);
    void* otherApart = blocks::takeApart(kApart + 16);
    EXPECT_NE(other, given);
    EXPECT_NE(otherApart, given);
    EXPECT_EQ(blocks::takeApart(kApart + 10), given) << "the same size, rounded up to 16 bytes";
    apart.push_back(given);
    blocks::give(other);
    blocks::give(otherApart);
    for (char* b : small) blocks::give(b);
    for (char* a : apart) blocks::give(a);
}

TEST(KeptBlocks, AWiderAlignmentIsHonoured) {
    for (std::size_t align : {32, 64, 4096}) {
        void* block = blocks::take(100, align);
        EXPECT_TRUE(aligned(block, align)) << align;
        EXPECT_GE(blocks::capacity(block), 100u);
        blocks::give(block);
    }
}

} // namespace
