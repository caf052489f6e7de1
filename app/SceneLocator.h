#pragma once
// Scripted clicks name UI elements by scene path. An element laid out on a canvas is
// clicked where it is, through the UI's own hit testing; one with no layout is pressed
// directly, and its point only feeds the pointer events.
#include <optional>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/InputScript.h"
#include "engine/ui/Gui.h" // Rect

namespace engine {
class Engine;
class SceneObject;
} // namespace engine

namespace app {

class SceneLocator final : public engine::UiLocator {
public:
    explicit SceneLocator(engine::Engine& e) : engine_(e) {}
    std::optional<engine::Vec2> screenPointOf(std::string_view path) const override;
    // Where the element is on screen, if a canvas lays it out.
    std::optional<engine::Rect> laidOut(const engine::SceneObject& o) const;

private:
    engine::Engine& engine_;
};

} // namespace app
