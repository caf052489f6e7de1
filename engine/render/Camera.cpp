#include "engine/render/Camera.h"
#include "engine/core/DeterministicMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// An unknown clearMode counts as "sky".
Camera::Clear Camera::clear() const {
    if (clearMode == "color") return Clear::Color;
    if (clearMode == "depth") return Clear::Depth;
    if (clearMode == "none") return Clear::None;
    return Clear::Sky;
}

Rect Camera::pixelRect() const {
    return pixelRect(engine().screenSize());
}

Rect Camera::pixelRect(Vec2 screen) const {
    if (viewport.id() != ObjectId{}) {
        const SceneObject* element = viewport.get();
        const std::optional<Rect> r =
            element ? UiSystem::screenRectOf(world(), *element, screen) : std::nullopt;
        return r ? *r : Rect{};
    }
    // The part of the normalised rectangle that is on the screen.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f),
                y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    return {x0 * screen.x, y0 * screen.y, std::max(0.0f, x1 - x0) * screen.x,
            std::max(0.0f, y1 - y0) * screen.y};
}

float Camera::aspect(Vec2 screen) const {
    Rect r = pixelRect(screen);
    // An empty viewport gives 1, since projectionMatrix divides by the aspect.
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const Quat q = t.rotation();
    const Vec3 r = q * Vec3::right(), u = q * Vec3::up(), f = q * Vec3::forward(), p = t.position();
    Mat4 v;
    const float m[16] = {r.x, u.x, -f.x, 0, r.y,        u.y,        -f.y,      0,
                         r.z, u.z, -f.z, 0, -dot(r, p), -dot(u, p), dot(f, p), 1};
    std::copy(m, m + 16, v.m);
    return v;
}

Mat4 Camera::projectionMatrix(float a) const {
    const float n = std::max(nearClip, 1e-4f), fa = std::max(farClip, n + 1e-3f);
    Mat4 p;
    std::fill(p.m, p.m + 16, 0.0f);
    if (orthographic) {
        const float h = std::max(orthographicSize, 1e-4f);
        p.m[0] = 1 / (h * a);
        p.m[5] = 1 / h;
        p.m[10] = -2 / (fa - n);
        p.m[14] = -(fa + n) / (fa - n);
        p.m[15] = 1;
    } else {
        const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
        const float c = 1 / engine::dmath::tan(fov * 0.5f * kDegToRad);
        p.m[0] = c / a;
        p.m[5] = c;
        p.m[10] = (fa + n) / (n - fa);
        p.m[11] = -1;
        p.m[14] = 2 * fa * n / (n - fa);
    }
    return p;
}

Camera::LensKey Camera::lensKey(Vec2 screen) const {
    return {screen.x,
            screen.y,
            rect.x,
            rect.y,
            rect.width,
            rect.height,
            fieldOfView,
            nearClip,
            farClip,
            orthographicSize,
            orthographic ? 1.0f : 0.0f};
}

namespace {
// Every working-out of a view in one engine gets a number of its own.
struct ViewSerials {
    std::uint64_t last = 0;
};
} // namespace

const Camera::View& Camera::view(Vec2 screen) const {
    const Transform& t = transform();
    const LensKey key = lensKey(screen);
    if (viewKept_ && pose_ == t.poseChanges() && std::memcmp(key.data(), lens_.data(), sizeof key) == 0)
        return view_;
    view_.viewProjection = projectionMatrix(aspect(screen)) * viewMatrix();
    view_.rect = pixelRect(screen);
    view_.position = t.position();
    view_.forward = t.forward();
    view_.serial = ++engine().classWide<ViewSerials>().last;
    // Read after the pose: reading it may be what marks it clean.
    pose_ = t.poseChanges();
    lens_ = key;
    viewKept_ = true;
    return view_;
}

Vec3 projectPoint(const Mat4& m, Vec3 p, float& w) {
    const float x = m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12];
    const float y = m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13];
    const float z = m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14];
    w = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
    // A point level with the camera has w near 0, so a tiny value of the same sign stands in for
    // the divide. The caller still gets the true w.
    const float d = std::fabs(w) > 1e-7f ? w : (w < 0 ? -1e-7f : 1e-7f);
    return {x / d, y / d, z / d};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    return worldToScreenPoint(world, engine().screenSize());
}

Vec3 Camera::worldToScreenPoint(Vec3 world, Vec2 screen) const {
    const View& v = view(screen);
    const Rect r = viewport.id() != ObjectId{} ? pixelRect(screen) : v.rect;
    float w;
    const Vec3 ndc = projectPoint(v.viewProjection, world, w);
    const float dist = dot(world - v.position, v.forward);
    return {r.x + (ndc.x * 0.5f + 0.5f) * r.width, r.y + (ndc.y * 0.5f + 0.5f) * r.height, dist};
}

Camera::Frustum Camera::frustum(Vec2 screen) const {
    const Mat4& m = viewProjection(screen);
    Frustum f;
    // Planes row3 +- row0..2 (Gribb and Hartmann), normalised so distances are in world units.
    for (int k = 0; k < 6; ++k) {
        // k runs through left, right, bottom, top, near and far, each pair sharing a row with
        // opposite signs. Positive distances lie inside.
        const int i = k / 2;
        const float s = (k % 2 == 0) ? 1.0f : -1.0f;
        float p[4];
        for (int c = 0; c < 4; ++c) p[c] = m.m[c * 4 + 3] + s * m.m[c * 4 + i];
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // A degenerate plane becomes all zeros, which rejects no sphere of zero or positive
        // radius.
        for (int c = 0; c < 4; ++c) f.planes[k][c] = len > 1e-12f ? p[c] / len : 0.0f;
    }
    return f;
}

// Rejects a sphere only when it is wholly behind one plane, so one just outside a corner can still
// pass.
bool Camera::Frustum::sees(Vec3 c, float radius) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
}

namespace {
// One per engine: what Camera::main found and the state of the cameras it was found in, and
// the lists the lookups reuse.
struct MainCache {
    // A scene has a handful of cameras: room for them from the start.
    MainCache() {
        all.reserve(16);
        order.reserve(16);
    }
    std::vector<Camera*> all, order; // reused, so the lookups allocate nothing
    Camera* found = nullptr;
    std::uint64_t cameraChanges = 0, keptAtChanges = ~std::uint64_t(0), keptAtTags = 0;
};
MainCache& mainCache(const World& world) {
    return world.engine().classWide<MainCache>();
}
const TagId& mainTag() {
    static const TagId tag = Tag::id("MainCamera");
    return tag;
}
} // namespace

void Camera::onEnable() {
    ++mainCache(world()).cameraChanges;
}
void Camera::onDisable() {
    ++mainCache(world()).cameraChanges;
}

Camera* Camera::main(const World& world) {
    // Many health bars and texts ask each frame. A tagged camera stays the answer while no
    // camera comes or goes and no tag changes; one picked by depth is looked for every time,
    // as depths may change.
    MainCache& m = mainCache(world);
    if (m.keptAtChanges == m.cameraChanges && m.keptAtTags == world.tagChanges()) return m.found;
    world.findComponents<Camera>(m.all);
    Camera* lowest = nullptr;
    for (Camera* c : m.all) {
        if (!c->enabled()) continue;
        if (c->object().hasTag(mainTag())) {
            m.found = c;
            m.keptAtChanges = m.cameraChanges;
            m.keptAtTags = world.tagChanges();
            return c;
        }
        if (!lowest || c->depth < lowest->depth) lowest = c;
    }
    m.keptAtChanges = ~std::uint64_t(0);
    return lowest;
}

void Camera::drawOrder(const World& world, std::vector<Camera*>& out) {
    world.findComponents<Camera>(out);
    std::erase_if(out, [](const Camera* c) { return !c->enabled(); });
    // Stable, by insertion: std::stable_sort takes a buffer from the heap on every call, and a
    // scene has a handful of cameras (health bars ask for this order in every GUI pass).
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j)
            std::swap(out[j], out[j - 1]);
}

void Camera::viewportsOver(Vec2 screen, std::vector<Rect>& out) const {
    out.clear();
    std::vector<Camera*>& order = mainCache(world()).order;
    drawOrder(world(), order);
    const auto self = std::find(order.begin(), order.end(), this);
    if (self == order.end()) return;
    for (auto it = self + 1; it != order.end(); ++it)
        if (const Rect r = (*it)->pixelRect(screen); r.width > 0 && r.height > 0) out.push_back(r);
}

ENGINE_COMPONENT(Camera) {
    t.about("draws the scene as seen from its object, looking along its forward axis");
    ENGINE_FIELD(fieldOfView).range(0, 180).unit("degrees").about("vertical angle of view");
    ENGINE_FIELD(nearClip).atLeast(0).about("nothing nearer than this is drawn, in world units");
    ENGINE_FIELD(farClip).about("nothing farther than this is drawn, in world units");
    ENGINE_FIELD(rect).about(
        "the viewport as a share of the screen: x, y, width, height from the bottom-left");
    ENGINE_FIELD(viewport).about("a UI element whose rectangle on screen is the viewport instead of rect");
    ENGINE_FIELD(depth).about("cameras draw in ascending depth; the higher one draws over the others");
    ENGINE_FIELD(clearMode).about(
        "what the viewport shows first: \"sky\", \"color\" (background), \"depth\" or \"none\"");
    ENGINE_FIELD(background).about("the colour behind everything when clearMode is \"color\"");
    ENGINE_FIELD(orthographic).about("draws without perspective, as a map does");
    ENGINE_FIELD(orthographicSize)
        .atLeast(0)
        .about("half the view's height in world units when orthographic");
}

} // namespace engine
