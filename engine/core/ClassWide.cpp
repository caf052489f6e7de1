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
    if (key >= byKey_.size()) byKey_.resize(key + 1, nullptr);
    byKey_[key] = value;
    order_.push_back({key, value, destroy});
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
