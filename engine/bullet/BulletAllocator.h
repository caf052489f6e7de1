#pragma once
// Bullet takes its blocks through operator new and gives them back to a list kept per thread
// and size, for its next block of that size (BulletAllocator.cpp).
#include <cstddef>

namespace engine {

// At least `count` blocks of `size` bytes wait in this thread's list.
void keepBulletBlocks(std::size_t size, std::size_t count);
// So many blocks of every size up to `upTo` bytes: the first growth of Bullet's arrays.
void keepBulletGrowth(std::size_t upTo, std::size_t count);

} // namespace engine
