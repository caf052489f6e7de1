#pragma once
// The ray through a screen point from a camera: where a tap on the screen points into the world.
#include "engine/core/Math.h"

namespace engine {
class Camera;
}

namespace packs {

struct Ray {
    engine::Vec3 origin;
    engine::Vec3 direction; // unit
};

// `point` is in pixels with the origin at the top-left corner, on a screen of `screen` pixels.
// Perspective rays start at the camera; orthographic ones on its view plane.
Ray screenPointToRay(const engine::Camera& camera, engine::Vec2 point, engine::Vec2 screen);

} // namespace packs
