#pragma once
// Keeps the touches that belong to something drawn over the game (a full-screen advert, the
// turn-your-phone prompt) from reaching the game: a finger that goes down while the game is
// suspended is that overlay's until it lifts, and for a moment after an advert closes every
// new finger is too, since a tap aimed at the advert's close control may land just after the
// advert went by itself.
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class TouchGuard {
public:
    // Room for every finger a screen tracks, so a touch in play takes nothing from the heap.
    TouchGuard() {
        down_.reserve(10);
        heldBack_.reserve(10);
    }

    // One frame's pointers, in place, before anything sees them. While `suspended` nothing is
    // dropped (the overlay takes those touches); afterwards their events are.
    void filter(std::vector<PointerEvent>& pointers, bool suspended, double realDt);
    // Every finger that goes down within the next `seconds` of real time is held back too.
    void holdBack(double seconds);
    // Whether a finger is on the screen now, held back or not.
    bool anyDown() const { return !down_.empty(); }

private:
    std::vector<int> down_, heldBack_;
    double windowLeft_ = 0;
};

} // namespace engine
