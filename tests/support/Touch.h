#pragma once
// A finger on the screen, as the tests and the scripted gunner press the game: where a laid-out
// element is, a tap, a hold and a drag. `frame` steps the engine with the given input.
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace touch {

// Where a laid-out UI element is on screen, `along` its width: pixels, origin top-left;
// nullopt when there is no such element or it is not on screen.
inline std::optional<engine::Vec2> pointOf(engine::Engine& e, const std::string& path, float along = 0.5f) {
    engine::SceneObject* o = e.world().findByPath(path);
    if (!o) return std::nullopt;
    auto r = engine::UiSystem::screenRectOf(e.world(), *o, e.screenSize());
    if (!r) return std::nullopt;
    return engine::Vec2{r->x + r->width * along, e.screenSize().y - (r->y + r->height * 0.5f)};
}

inline engine::FrameInput finger(engine::PointerPhase phase, engine::Vec2 p) {
    engine::FrameInput in;
    in.pointers.push_back({0, phase, p});
    return in;
}

// Down at `p` in one frame and up in the next.
template <class Frame> void tapAt(engine::Vec2 p, Frame&& frame) {
    frame(finger(engine::PointerPhase::Began, p));
    frame(finger(engine::PointerPhase::Ended, p));
}

// Held for `frames` frames: down in the first, up in the frame after the last.
template <class Frame> void holdAt(engine::Vec2 p, int frames, Frame&& frame) {
    for (int i = 0; i < frames; ++i)
        frame(finger(i == 0 ? engine::PointerPhase::Began : engine::PointerPhase::Stationary, p));
    frame(finger(engine::PointerPhase::Ended, p));
}

// Down at `from`, moved evenly to `to` over `frames` frames, up there in the frame after.
template <class Frame> void dragAt(engine::Vec2 from, engine::Vec2 to, int frames, Frame&& frame) {
    frame(finger(engine::PointerPhase::Began, from));
    for (int i = 1; i <= frames; ++i) {
        const float t = float(i) / float(frames);
        frame(finger(engine::PointerPhase::Moved, from + (to - from) * t));
    }
    frame(finger(engine::PointerPhase::Ended, to));
}

} // namespace touch
