#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#ifndef __EMSCRIPTEN__
#include <execinfo.h>
#include <link.h>
#endif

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
std::atomic<std::uint64_t> allocations{0}, driverAllocations{0};
std::atomic<std::int64_t> liveBytes{0}, peakBytes{0};
thread_local int driverDepth = 0;
std::uint64_t countAllocations() {
    return allocations.load(std::memory_order_relaxed);
}
std::uint64_t countDriverAllocations() {
    return driverAllocations.load(std::memory_order_relaxed);
}

#ifdef __EMSCRIPTEN__
// Under node (salvo_node) no GL driver allocates: every block is the game's.
void findOwnCode() {}
bool fromDriver() {
    return false;
}
#else
// The code of the executable and of the C and C++ runtimes, loaded before main: an allocation
// whose callers all lie there is the game's, one called from anywhere else (the GL driver's
// compiler, loaded with the window) the driver's.
struct CodeRange {
    std::uintptr_t begin, end;
};
CodeRange ownCode[32];
int ownCodeCount = 0;
void findOwnCode() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            const bool own = name.empty() || name.find("libstdc++") != name.npos ||
                             name.find("libc.so") != name.npos || name.find("libm.so") != name.npos ||
                             name.find("libgcc_s") != name.npos;
            for (int i = 0; own && i < info->dlpi_phnum && ownCodeCount < 32; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X))
                    ownCode[ownCodeCount++] = {info->dlpi_addr + ph.p_vaddr,
                                               info->dlpi_addr + ph.p_vaddr + ph.p_memsz};
            }
            return 0;
        },
        nullptr);
}
thread_local bool unwinding = false;
// Only asked inside a DriverScope: the renderer's frames and the window's and renderer's making.
bool fromDriver() {
    if (unwinding || ownCodeCount == 0) return false;
    unwinding = true;
    void* frames[16];
    const int n = backtrace(frames, 16);
    bool driver = false;
    for (int i = 1; i < n && !driver; ++i) {
        const auto at = reinterpret_cast<std::uintptr_t>(frames[i]);
        driver = std::none_of(ownCode, ownCode + ownCodeCount,
                              [at](const CodeRange& r) { return at >= r.begin && at < r.end; });
    }
    unwinding = false;
    return driver;
}
#endif

// Before each block: its size, whether the game's code asked for it, and where malloc's block
// starts. 16 bytes keep the block as aligned as malloc's own.
struct Header {
    std::uint64_t size;
    std::uint32_t offset;
    std::uint32_t game;
};
static_assert(sizeof(Header) == 16);

void* allocate(std::size_t n, std::size_t align = 0) {
    (driverDepth > 0 && fromDriver() ? driverAllocations : allocations)
        .fetch_add(1, std::memory_order_relaxed);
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
    findOwnCode();
    app::allocationCount = countAllocations;
    app::driverAllocationCount = countDriverAllocations;
    app::heapCount = {[] { return liveBytes.load(std::memory_order_relaxed); },
                      [] { return peakBytes.load(std::memory_order_relaxed); },
                      [](int change) { driverDepth += change; }};
#endif
    return app::runMain(argc, argv);
}
