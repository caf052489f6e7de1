#pragma once
// One rocket leaving a launch point: a copy of the rocket template at the point's position
// and rotation, pushed once along its own forward axis with `force` (the continuous-force
// mode: for one physics step), and removed 16 seconds later if it has not gone before.
#include <functional>

#include "engine/DataTypes.h"

namespace engine {
class SceneObject;
class Transform;
class World;
} // namespace engine

namespace game {

constexpr float kRocketLifetime = 16;

// `aim` may turn the rocket before it is pushed. Returns the rocket, or null without a template.
engine::SceneObject* launchRocket(engine::World& world, const engine::TemplateRef& rocket, const engine::Transform& at,
                                  float force, const std::function<void(engine::SceneObject&)>& aim = {});

} // namespace game
