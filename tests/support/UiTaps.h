#pragma once
// A finger on laid-out UI elements, for tests that drive the menus and the HUD as a player does.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

// Where a laid-out UI element is on screen, `along` its width: pixels, origin top-left.
inline engine::Vec2 pointOf(engine::Engine& e, const std::string& path, float along = 0.5f) {
    engine::SceneObject* o = e.world().findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return {};
    auto r = engine::UiSystem::screenRectOf(e.world(), *o, e.screenSize());
    EXPECT_TRUE(r.has_value()) << path << " is not on screen";
    if (!r) return {};
    return {r->x + r->width * along, e.screenSize().y - (r->y + r->height * 0.5f)};
}

// A finger down at `p` (pixels, origin top-left) in one frame and up in the next; `frame`
// steps the engine with the given input.
template <class Frame> void tapAt(engine::Vec2 p, Frame&& frame) {
    engine::FrameInput down;
    down.pointers.push_back({0, engine::PointerPhase::Began, p});
    frame(std::move(down));
    engine::FrameInput up;
    up.pointers.push_back({0, engine::PointerPhase::Ended, p});
    frame(std::move(up));
}

// The same on a laid-out element, `along` its width.
template <class Frame>
void tap(engine::Engine& e, const std::string& path, Frame&& frame, float along = 0.5f) {
    tapAt(pointOf(e, path, along), frame);
}

} // namespace uitest
