#include "engine/input/TouchGuard.h"

#include <algorithm>

namespace engine {

namespace {
bool has(const std::vector<int>& v, int id) {
    return std::find(v.begin(), v.end(), id) != v.end();
}
void remove(std::vector<int>& v, int id) {
    std::erase(v, id);
}
} // namespace

void TouchGuard::holdBack(double seconds) {
    windowLeft_ = std::max(windowLeft_, seconds);
}

void TouchGuard::filter(std::vector<PointerEvent>& pointers, bool suspended, double realDt) {
    // This frame's events happened during the time since the last one: a window that was
    // still open then covers them.
    const bool inWindow = windowLeft_ > 0;
    windowLeft_ = std::max(0.0, windowLeft_ - std::max(0.0, realDt));
    std::erase_if(pointers, [&](const PointerEvent& p) {
        if (p.phase == PointerPhase::Began) {
            if (!has(down_, p.fingerId)) down_.push_back(p.fingerId);
            if ((suspended || inWindow) && !has(heldBack_, p.fingerId)) heldBack_.push_back(p.fingerId);
        }
        const bool drop = !suspended && has(heldBack_, p.fingerId);
        if (p.phase == PointerPhase::Ended || p.phase == PointerPhase::Cancelled) {
            remove(down_, p.fingerId);
            remove(heldBack_, p.fingerId);
        }
        return drop;
    });
}

} // namespace engine
