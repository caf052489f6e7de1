// A block given back serves the next request of its size, aligned as vector maths needs, and
// holds what was asked (SQLite's resize relies on it).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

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

TEST(KeptBlocks, AWiderAlignmentIsHonoured) {
    for (std::size_t align : {32, 64, 4096}) {
        void* block = blocks::take(100, align);
        EXPECT_TRUE(aligned(block, align)) << align;
        EXPECT_GE(blocks::capacity(block), 100u);
        blocks::give(block);
    }
}

} // namespace
