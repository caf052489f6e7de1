#include "engine/core/Routine.h"

#include <new>

namespace engine::detail {
namespace {

// Two sizes cover the game's routines; the blocks live in static storage, made before the first frame.
// Routines run on the engine's thread only.
constexpr std::size_t kSizes[] = {256, 1024};
constexpr std::size_t kBlocks = 64;

struct FreeBlock {
    FreeBlock* next;
};

template <std::size_t Size> struct Blocks {
    alignas(std::max_align_t) unsigned char storage[kBlocks][Size];
    FreeBlock* free = nullptr;
    Blocks() {
        for (std::size_t i = kBlocks; i-- > 0;) free = new (storage[i]) FreeBlock{free};
    }
    bool owns(const void* p) const { return p >= storage && p < storage + kBlocks; }
    void* take() {
        if (!free) return nullptr;
        FreeBlock* b = free;
        free = b->next;
        return b;
    }
    void give(void* p) { free = new (p) FreeBlock{free}; }
};

Blocks<kSizes[0]> small;
Blocks<kSizes[1]> large;

} // namespace

void* allocateRoutineFrame(std::size_t bytes) {
    void* p = nullptr;
    if (bytes <= kSizes[0]) p = small.take();
    if (!p && bytes <= kSizes[1]) p = large.take();
    return p ? p : ::operator new(bytes);
}

void freeRoutineFrame(void* frame, std::size_t) noexcept {
    if (small.owns(frame))
        small.give(frame);
    else if (large.owns(frame))
        large.give(frame);
    else
        ::operator delete(frame); // unsized: clang builds without sized deallocation
}

} // namespace engine::detail
