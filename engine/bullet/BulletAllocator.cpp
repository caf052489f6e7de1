// Bullet's own blocks: through operator new, so the executable's count of heap allocations sees
// them, and kept for their next use when Bullet gives them back. In play Bullet frees and takes
// the same few sizes over and over (a tree node each time a proxy changes set, a body, a shape
// and a proxy for each pooled copy that wakes): once a battle has warmed up, that costs the heap
// nothing.
#include "engine/bullet/BulletAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace engine {
namespace {

// Up to 1 KB in steps of 16 bytes; then powers of two up to 256 KB (Bullet's arrays grow by
// doubling). Larger blocks (a terrain's tree at load) go straight back to the heap.
constexpr std::size_t kStep = 16, kSmall = 1024, kLarge = std::size_t(256) << 10;
constexpr std::uint32_t kSmallClasses = kSmall / kStep, kClasses = kSmallClasses + 8, kDirect = kClasses;

std::uint32_t classOf(std::size_t n) {
    if (n <= kSmall) return std::uint32_t(n == 0 ? 0 : (n - 1) / kStep);
    if (n > kLarge) return kDirect;
    std::uint32_t c = kSmallClasses;
    for (std::size_t size = 2 * kSmall; size < n; size *= 2) ++c;
    return c;
}

std::size_t sizeOf(std::uint32_t c) { return c < kSmallClasses ? (c + 1) * kStep : kSmall << (c - kSmallClasses + 1); }

// Before each block, as far back as its alignment asks (16 bytes at least).
struct Header {
    std::uint32_t sizeClass;
    std::uint32_t head;
};
static_assert(sizeof(Header) <= kStep);

struct FreeBlock {
    FreeBlock* next;
};

// Per thread, so no lock: a block given back on another thread serves that thread's next one.
struct Kept {
    FreeBlock* first[kClasses] = {};
    std::size_t count[kClasses] = {};
    ~Kept();
};
thread_local Kept kept;
thread_local bool keptGone = false; // after the thread's own list went, blocks go back to the heap

void release(void* p) {
    const Header* h = static_cast<const Header*>(p) - 1;
    ::operator delete(static_cast<char*>(p) - h->head, std::align_val_t(h->head));
}

Kept::~Kept() {
    keptGone = true;
    for (FreeBlock*& list : first)
        while (FreeBlock* b = list) {
            list = b->next;
            release(b);
        }
}

void* fromHeap(std::uint32_t c, std::size_t size, std::size_t head) {
    char* raw = static_cast<char*>(::operator new(head + size, std::align_val_t(head)));
    Header* h = reinterpret_cast<Header*>(raw + head) - 1;
    *h = {c, std::uint32_t(head)};
    return raw + head;
}

void* take(std::size_t n, int alignment) {
    const std::size_t head = std::max<std::size_t>(std::size_t(alignment), kStep);
    const std::uint32_t c = head == kStep ? classOf(n) : kDirect;
    if (c == kDirect) return fromHeap(c, n, head);
    if (!keptGone)
        if (FreeBlock* b = kept.first[c]) {
            kept.first[c] = b->next;
            --kept.count[c];
            return b;
        }
    return fromHeap(c, sizeOf(c), head);
}

// Under the address sanitizer nothing is kept, so a block Bullet still reads after freeing it
// is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeep = false;
#elif defined(__has_feature)
constexpr bool kKeep = !__has_feature(address_sanitizer);
#else
constexpr bool kKeep = true;
#endif

void give(void* p) {
    if (!p) return;
    const std::uint32_t c = (static_cast<const Header*>(p) - 1)->sizeClass;
    if (!kKeep || c == kDirect || keptGone) return release(p);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = kept.first[c];
    kept.first[c] = b;
    ++kept.count[c];
}

} // namespace

void keepBulletBlocks(std::size_t size, std::size_t count) {
    const std::uint32_t c = classOf(size);
    if (!kKeep || c == kDirect || keptGone) return;
    while (kept.count[c] < count) give(fromHeap(c, sizeOf(c), kStep));
}

void keepBulletGrowth(std::size_t upTo, std::size_t count) {
    for (std::uint32_t c = 0; c < kDirect && sizeOf(c) <= upTo; ++c) keepBulletBlocks(sizeOf(c), count);
}

namespace {

// Chosen before main, so no block Bullet holds can have come from another allocator.
[[maybe_unused]] const bool chosen = [] {
    btAlignedAllocSetCustomAligned(take, give);
    return true;
}();

} // namespace
} // namespace engine
