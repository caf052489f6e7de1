#include "engine/core/ClassWide.h"

#include <atomic>

namespace engine {

namespace detail {
std::uint32_t nextClassKey() {
    static std::atomic<std::uint32_t> next{0};
    return next++;
}
} // namespace detail

void ClassWide::keep(std::uint32_t key, void* value, void (*destroy)(void*)) {
    // Both tables grow first, so a value is either fully kept or still owned by the caller.
    if (key >= byKey_.size()) byKey_.resize(key + 1, nullptr);
    order_.push_back({key, value, destroy});
    byKey_[key] = value;
}

void ClassWide::clear() {
    while (!order_.empty()) {
        Held h = order_.back();
        order_.pop_back();
        byKey_[h.key] = nullptr;
        h.destroy(h.value);
    }
}

} // namespace engine
