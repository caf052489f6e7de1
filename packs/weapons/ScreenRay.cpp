#include "packs/weapons/ScreenRay.h"
#include "engine/core/DeterministicMath.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace packs {

Ray screenPointToRay(const engine::Camera& camera, engine::Vec2 point, engine::Vec2 screen) {
    const engine::Rect r = camera.pixelRect(screen);
    const float a = camera.aspect(screen);
    // The camera's rectangle counts from the bottom-left corner, the tap from the top-left.
    const float fromBottom = screen.y - point.y;
    const float nx = r.width > 0 ? (point.x - r.x) / r.width * 2 - 1 : 0;
    const float ny = r.height > 0 ? (fromBottom - r.y) / r.height * 2 - 1 : 0;
    const engine::Transform& t = camera.transform();
    const engine::Quat q = t.rotation();
    const engine::Vec3 right = q * engine::Vec3::right(), up = q * engine::Vec3::up(),
                       forward = q * engine::Vec3::forward();
    if (camera.orthographic) {
        const float h = camera.orthographicSize;
        return {t.position() + right * (nx * h * a) + up * (ny * h), forward};
    }
    // The inverse of the projection's scale: 1 / tan(fov / 2) across the height.
    const float tanHalf = engine::dmath::tan(camera.fieldOfView * 0.5f * engine::kDegToRad);
    return {t.position(), (forward + right * (nx * tanHalf * a) + up * (ny * tanHalf)).normalized()};
}

} // namespace packs
