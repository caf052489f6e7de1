// Bullet's blocks are kept blocks (engine/core/KeptBlocks.h): in play it frees and takes the same
// few sizes over and over (a tree node each time a proxy changes set; a body, a shape and a proxy
// for each pooled copy that wakes).
#include <LinearMath/btAlignedAllocator.h>

#include "engine/core/KeptBlocks.h"

namespace engine {
namespace {

void* take(std::size_t size, int alignment) {
    return blocks::take(size, std::size_t(alignment));
}
void give(void* block) {
    blocks::give(block);
}

// Chosen before main, so no block Bullet holds can have come from another allocator.
[[maybe_unused]] const bool chosen = [] {
    btAlignedAllocSetCustomAligned(take, give);
    return true;
}();

} // namespace
} // namespace engine
