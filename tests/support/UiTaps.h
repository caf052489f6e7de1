#pragma once
// A finger on laid-out UI elements, for tests that drive the menus and the HUD as a player does;
// an element that is missing or off screen fails the test.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/Touch.h"

namespace uitest {

using touch::tapAt;

// Where a laid-out UI element is on screen, `along` its width: pixels, origin top-left.
inline engine::Vec2 pointOf(engine::Engine& e, const std::string& path, float along = 0.5f) {
    const auto p = touch::pointOf(e, path, along);
    EXPECT_TRUE(p.has_value()) << path << " is missing or not on screen";
    return p.value_or(engine::Vec2{});
}

// A finger down and up on a laid-out element, `along` its width.
template <class Frame>
void tap(engine::Engine& e, const std::string& path, Frame&& frame, float along = 0.5f) {
    tapAt(pointOf(e, path, along), frame);
}

} // namespace uitest
