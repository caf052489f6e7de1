#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "app/Profile.h"
#include "app/Runner.h"

// The executable counts its heap allocations and the bytes its own code holds, for --profile. Only here, in
// the program's own main file, so tests and benchmarks keep the standard allocator; and not under the
// sanitizers, which bring their own.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALVO_NO_ALLOCATION_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SALVO_NO_ALLOCATION_COUNT 1
#endif

#ifndef SALVO_NO_ALLOCATION_COUNT
namespace {
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::int64_t> liveBytes{0}, peakBytes{0};
thread_local int driverDepth = 0;
std::uint64_t countAllocations() {
    return allocations.load(std::memory_order_relaxed);
}

// Before each block: its size, whether the game's code asked for it, and where malloc's block
// starts. 16 bytes keep the block as aligned as malloc's own.
struct Header {
    std::uint64_t size;
    std::uint32_t offset;
    std::uint32_t game;
};
static_assert(sizeof(Header) == 16);

void* allocate(std::size_t n, std::size_t align = 0) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t head = std::max<std::size_t>(align, sizeof(Header));
    void* raw = align > alignof(std::max_align_t)
                    ? std::aligned_alloc(align, (n + head + align - 1) / align * align)
                    : std::malloc(n + head);
    if (!raw) throw std::bad_alloc();
    char* p = static_cast<char*>(raw) + head;
    Header* h = reinterpret_cast<Header*>(p) - 1;
    *h = {n, std::uint32_t(head), driverDepth == 0};
    if (h->game) {
        const std::int64_t now =
            liveBytes.fetch_add(std::int64_t(n), std::memory_order_relaxed) + std::int64_t(n);
        std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
        while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void release(void* p) noexcept {
    if (!p) return;
    const Header* h = static_cast<const Header*>(p) - 1;
    if (h->game) liveBytes.fetch_sub(std::int64_t(h->size), std::memory_order_relaxed);
    std::free(static_cast<char*>(p) - h->offset);
}
} // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocate(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocate(n, std::size_t(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
#endif

int main(int argc, char** argv) {
#ifndef SALVO_NO_ALLOCATION_COUNT
    app::allocationCount = countAllocations;
    app::heapCount = {[] { return liveBytes.load(std::memory_order_relaxed); },
                      [] { return peakBytes.load(std::memory_order_relaxed); },
                      [](int change) { driverDepth += change; }};
#endif
    return app::runMain(argc, argv);
}
