// SQLite's blocks are kept blocks (engine/core/KeptBlocks.h): each write of the store takes the
// same few (its cursors, the record) and frees them again when the statement resets, and this
// build of SQLite has no lookaside to spare the heap those.
#include <sqlite3.h>

#include <cstring>

#include "engine/core/KeptBlocks.h"

namespace engine {
namespace {

void* take(int n) {
    return n <= 0 ? nullptr : blocks::take(std::size_t(n));
}
void give(void* p) {
    blocks::give(p);
}
int size(void* p) {
    return p ? int(blocks::capacity(p)) : 0;
}
int roundUp(int n) {
    return int(blocks::roundUp(std::size_t(n)));
}
int init(void*) {
    return SQLITE_OK;
}
void shutdown(void*) {}

void* resize(void* p, int n) {
    if (!p) return take(n);
    if (n <= 0) return give(p), nullptr;
    const std::size_t had = blocks::capacity(p);
    if (std::size_t(n) <= had) return p;
    void* q = blocks::take(std::size_t(n));
    std::memcpy(q, p, had);
    blocks::give(p);
    return q;
}

// Chosen before main, before SQLite can have been started (it refuses the choice after).
[[maybe_unused]] const bool chosen = [] {
    static const sqlite3_mem_methods methods{take, give, resize, size, roundUp, init, shutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}();

} // namespace
} // namespace engine
