#pragma once
// A small dense number for each C++ class that asks for one: the index of per-engine tables
// (registered component types, class-wide values). It names a class, like typeid, and holds
// no state of any world, so it is the one such counter shared by every engine in the process.
#include <cstdint>

namespace engine::detail {

std::uint32_t nextClassKey();

template <class T> std::uint32_t classKey() {
    static const std::uint32_t key = nextClassKey();
    return key;
}

} // namespace engine::detail
