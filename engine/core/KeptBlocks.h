#pragma once
// Blocks for the libraries the backends drive (Bullet, SQLite), which allocate and free the same
// few sizes over and over in play: taken through operator new (so the executable's count sees
// them) and, when given back, kept per thread and size for the next block of that size. Blocks
// up to 1 KB are carved in turn from runs of their size, so those taken one after another lie
// side by side.
#include <cstddef>

namespace engine::blocks {

// At least `alignment` (and 16) bytes aligned; never null (throws as operator new does).
void* take(std::size_t size, std::size_t alignment = 16);
void give(void* block);
// A block for storage an object keeps as long as it lives (a particle system's), from runs that
// hold nothing else, so that it never sits between the small objects made around it; given back,
// it waits for the next one of its size (rounded up to 16 bytes).
void* takeApart(std::size_t size);
// What the block can hold (at least what was asked), and what a request of `size` gets.
std::size_t capacity(const void* block);
std::size_t roundUp(std::size_t size);

// At least `count` blocks of `size` bytes wait in this thread's list.
void keep(std::size_t size, std::size_t count);
// So many of every size up to `upTo` bytes: the first growth of a library's arrays.
void keepGrowth(std::size_t upTo, std::size_t count);

} // namespace engine::blocks
