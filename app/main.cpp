/*
 * Replaces the global operator new and delete with versions that count allocations on top of
 * malloc and aligned_alloc, then gives the runner the counter and starts it. Both sources are
 * released with free, which is why all the delete forms can share one body. Under the address
 * sanitizer the replacements and the counter are left out, and main only calls the runner.
 */
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "app/Profile.h"
#include "app/Runner.h"

// The executable counts its heap allocations for --profile. Only here, in the program's own
// main file, so tests and benchmarks keep the standard allocator; and not under the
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
// Relaxed order is enough, because the total is not used to order access to other memory.
std::uint64_t countAllocations() { return allocations.load(std::memory_order_relaxed); }

void* allocate(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for a size of 0, which would be taken for a failure here, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* allocate(std::size_t n, std::align_val_t a) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t align = std::size_t(a);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at
    // 32 become 64.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif

int main(int argc, char** argv) {
#ifndef SALVO_NO_ALLOCATION_COUNT
    app::allocationCount = countAllocations;
#endif
    return app::runMain(argc, argv);
}
