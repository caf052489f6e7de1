#pragma once
// A finger or the mouse on the screen. Below input: an operation may take a pointer event as
// its argument (a UI event handler), so the component registration knows the type.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

enum class PointerPhase : std::uint8_t { Began, Moved, Stationary, Ended, Cancelled };

// A pointer (finger or mouse) event. Screen position in pixels, origin top-left, y down.
struct PointerEvent {
    int fingerId = 0;
    PointerPhase phase = PointerPhase::Began;
    Vec2 position;
};

} // namespace engine
