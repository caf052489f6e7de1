#include "engine/core/KeptBlocks.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace engine::blocks {
namespace {

// Up to 1 KB in steps of 16 bytes; then powers of two up to 256 KB (arrays grow by doubling).
// Larger blocks (a terrain's tree at load) go straight back to the heap.
constexpr std::size_t kStep = 16, kSmall = 1024, kLarge = std::size_t(256) << 10;
constexpr std::uint32_t kSmallClasses = kSmall / kStep, kClasses = kSmallClasses + 8, kDirect = kClasses,
                        kApart = kClasses + 1;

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

// A block carved from a run (its header's head is 0) lives as long as the process.
void release(void* p) {
    const std::uint32_t head = headerOf(p).head;
    if (head != 0) ::operator delete(static_cast<char*>(p) - head, std::align_val_t(head));
}

Kept::~Kept() {
    keptGone = true;
    for (FreeBlock*& list : first)
        while (FreeBlock* b = list) {
            list = b->next;
            release(b);
        }
}

// Where blocks are carved one after another: the next free byte and the end of the current run.
struct Run {
    char* next = nullptr;
    char* end = nullptr;
    std::size_t size = 0;
};

// A block of `stride - kStep` bytes from `run`, which gets a new one of `size` when full.
void* carveFrom(Run& run, std::size_t stride, std::size_t size, Header header) {
    if (std::size_t(run.end - run.next) < stride) {
        run.size = size;
        run.next = static_cast<char*>(::operator new(size, std::align_val_t(kStep)));
        run.end = run.next + size;
    }
    char* block = run.next + kStep;
    run.next += stride;
    *(reinterpret_cast<Header*>(block) - 1) = header;
    return block;
}

// Small blocks are carved one after another from runs of their class, so the blocks a library
// takes in a burst (ten thousand bodies, their shapes, their broadphase proxies) lie side by side
// in the order they were taken, and its passes over them read memory in order; from separate heap
// blocks they lay as far apart as everything made between them. A run holds a few blocks at first,
// and twice as many each time its class needs another, up to 64 KB.
constexpr std::size_t kFirstRun = 4 << 10, kLastRun = 64 << 10;
thread_local Run runs[kSmallClasses]; // trivially destroyed: a carved block outlives its thread's lists

void* carve(std::uint32_t c) {
    Run& run = runs[c];
    const std::size_t stride = kStep + sizeOf(c);
    const std::size_t size = std::max(stride, std::min(kLastRun, std::max(kFirstRun, 2 * run.size)));
    return carveFrom(run, stride, size, {c, 0, sizeOf(c)});
}

// Blocks apart (takeApart): their own runs, and a list for each size, found by a short search
// (a game keeps such storage in a handful of sizes). Beyond kApartSizes sizes, or too large for
// a run, they come from the heap one by one.
constexpr std::size_t kApartRun = 256 << 10;
constexpr int kApartSizes = 32;
struct Apart {
    Run run;
    std::size_t size[kApartSizes] = {};
    FreeBlock* first[kApartSizes] = {};
    int sizes = 0;
    // The list for blocks of `size`, made when `make`; null when there is none (or no room).
    FreeBlock** list(std::size_t size, bool make) {
        for (int i = 0; i < sizes; ++i)
            if (this->size[i] == size) return &first[i];
        if (!make || sizes == kApartSizes) return nullptr;
        this->size[sizes] = size;
        return &first[sizes++];
    }
};
thread_local Apart apart;

void* fromHeap(std::uint32_t c, std::size_t size, std::size_t head) {
    if (kKeep && head == kStep && c < kSmallClasses) return carve(c);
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

void* takeApart(std::size_t n) {
    const std::size_t size = std::max(kStep, (n + kStep - 1) / kStep * kStep);
    FreeBlock** list = kKeep ? apart.list(size, true) : nullptr;
    if (!list || size + kStep > kApartRun) return fromHeap(kDirect, n, kStep);
    if (FreeBlock* b = *list) {
        *list = b->next;
        return b;
    }
    return carveFrom(apart.run, kStep + size, kApartRun, {kApart, 0, size});
}

void give(void* p) {
    if (!p) return;
    const std::uint32_t c = headerOf(p).sizeClass;
    if (c == kApart) {
        // Never given back to the heap: it waits for the next block of its size (on a thread
        // that keeps too many sizes already, for nothing).
        auto* b = static_cast<FreeBlock*>(p);
        FreeBlock** list = apart.list(headerOf(p).size, true);
        if (!list) return;
        b->next = *list;
        *list = b;
        return;
    }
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
