#include "engine/core/KeptBlocks.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace engine::blocks {
namespace {

// Up to 1 KB in steps of 16 bytes; then powers of two up to 256 KB (arrays grow by doubling).
// Larger blocks (a terrain's tree at load) go straight back to the heap.
constexpr std::size_t kStep = 16, kSmall = 1024, kLarge = std::size_t(256) << 10;
constexpr std::uint32_t kSmallClasses = kSmall / kStep, kClasses = kSmallClasses + 8, kDirect = kClasses;

std::uint32_t classOf(std::size_t n) {
    if (n <= kSmall) return std::uint32_t(n == 0 ? 0 : (n - 1) / kStep);
    if (n > kLarge) return kDirect;
    std::uint32_t c = kSmallClasses;
    for (std::size_t size = 2 * kSmall; size < n; size *= 2) ++c;
    return c;
}

std::size_t sizeOf(std::uint32_t c) {
    return c < kSmallClasses ? (c + 1) * kStep : kSmall << (c - kSmallClasses + 1);
}

// Just before each block, which starts as far in as its alignment asks (16 bytes at least).
struct Header {
    std::uint32_t sizeClass;
    std::uint32_t head;
    std::size_t size;
};
static_assert(sizeof(Header) <= kStep);

const Header& headerOf(const void* p) {
    return *(static_cast<const Header*>(p) - 1);
}

struct FreeBlock {
    FreeBlock* next;
};

// Under the address sanitizer nothing is kept, so a block still read after it was freed is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeep = false;
#elif defined(__has_feature)
constexpr bool kKeep = !__has_feature(address_sanitizer);
#else
constexpr bool kKeep = true;
#endif

// Per thread, so no lock: a block given back on another thread serves that thread's next one.
struct Kept {
    FreeBlock* first[kClasses] = {};
    std::size_t count[kClasses] = {};
    ~Kept();
};
thread_local Kept kept;
thread_local bool keptGone = false; // once the thread's lists went, blocks go back to the heap

void release(void* p) {
    const std::uint32_t head = headerOf(p).head;
    ::operator delete(static_cast<char*>(p) - head, std::align_val_t(head));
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
    *h = {c, std::uint32_t(head), size};
    return raw + head;
}

} // namespace

void* take(std::size_t n, std::size_t alignment) {
    const std::size_t head = std::max(alignment, kStep);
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

void give(void* p) {
    if (!p) return;
    const std::uint32_t c = headerOf(p).sizeClass;
    if (!kKeep || c == kDirect || keptGone) return release(p);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = kept.first[c];
    kept.first[c] = b;
    ++kept.count[c];
}

std::size_t capacity(const void* p) {
    return headerOf(p).size;
}

std::size_t roundUp(std::size_t n) {
    const std::uint32_t c = classOf(n);
    return c == kDirect ? n : sizeOf(c);
}

void keep(std::size_t size, std::size_t count) {
    const std::uint32_t c = classOf(size);
    if (!kKeep || c == kDirect || keptGone) return;
    while (kept.count[c] < count) give(fromHeap(c, sizeOf(c), kStep));
}

void keepGrowth(std::size_t upTo, std::size_t count) {
    for (std::uint32_t c = 0; c < kDirect && sizeOf(c) <= upTo; ++c) keep(sizeOf(c), count);
}

} // namespace engine::blocks
