// Bullet's blocks come back for its next block of the same size, aligned as its vector maths needs.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

// Bullet's own entry points (btAlignedAllocator.h), which every Bullet class allocates through.
void* btAlignedAllocInternal(std::size_t size, int alignment);
void btAlignedFreeInternal(void* ptr);

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

TEST(BulletAllocator, AGivenBackBlockServesTheNextOfItsSizeOnly) {
    if (kSanitized) GTEST_SKIP() << "the address sanitizer's build keeps no block, to catch reads after a free";
    struct Case {
        std::size_t size, sameClass, otherClass;
    };
    // A tree node's size, a body's, an array grown past 1 KB, and one too large to keep.
    const Case cases[] = {{48, 33, 49}, {600, 593, 609}, {3000, 4096, 4097}, {300 << 10, 300 << 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* block = btAlignedAllocInternal(c.size, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        btAlignedFreeInternal(block);
        void* other = btAlignedAllocInternal(c.otherClass, 16);
        void* again = btAlignedAllocInternal(c.sameClass, 16);
        if (c.size > (256 << 10)) EXPECT_NE(other, block) << "a block this large goes back to the heap";
        else {
            EXPECT_NE(other, block);
            EXPECT_EQ(again, block);
        }
        btAlignedFreeInternal(other);
        btAlignedFreeInternal(again);
    }
}

} // namespace
