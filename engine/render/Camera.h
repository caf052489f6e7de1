#pragma once
// A camera: the scene as seen from its object, looking along its forward (+z) axis, drawn
// into a viewport rectangle given in normalised screen coordinates (origin bottom-left).
// Cameras draw in ascending depth; each first clears its viewport as clearMode says:
// "sky", "color" (background), "depth" (keeps what earlier cameras drew) or "none".
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiRect.h" // the rectangle field

namespace engine {

class World;

class Camera : public Component {
public:
    enum class Clear { Sky, Color, Depth, None };

    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Rect rect{0, 0, 1, 1};
    // A retained-UI element whose rectangle on screen is the viewport instead of `rect`, so a
    // camera shown in a HUD frame stays in its frame on every screen shape. While the element
    // is not shown the camera draws nowhere.
    ObjectRef viewport;
    float depth = 0;
    std::string clearMode = "sky";
    Vec3 background{0.19f, 0.3f, 0.47f};
    bool orthographic = false;
    float orthographicSize = 5; // half the view's height in world units

    Clear clear() const;

    void onEnable() override;
    void onDisable() override;

    // The viewport in pixels (origin bottom-left) on the engine's screen, or on `screen`.
    Rect pixelRect() const;
    Rect pixelRect(Vec2 screen) const;
    float aspect(Vec2 screen) const;

    // Screen point of a world point: x and y in pixels, origin bottom-left; z is the distance
    // in front of the camera in world units (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 worldToScreenPoint(Vec3 world, Vec2 screen) const;

    // Right-handed view space (looking down -z) and clip space as the renderer uses them.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // Kept from the last call while the camera's pose, settings and the screen stay the same.
    const Mat4& viewProjection(Vec2 screen) const { return view(screen).viewProjection; }
    // Which working-out of the view for `screen` is kept: a number no other view of any camera
    // of this engine had, so a reader that kept what it projected knows when to project again.
    // (A camera shown in a UI element's frame also follows the element's layout, which this
    // does not count.)
    std::uint64_t viewSerial(Vec2 screen) const { return view(screen).serial; }
    // The six planes of the view volume, for culling many spheres against one camera.
    struct Frustum {
        float planes[6][4] = {};
        bool sees(Vec3 centre, float radius) const;
    };
    Frustum frustum(Vec2 screen) const;
    // Whether a sphere is at least partly inside the view volume.
    bool seesSphere(Vec3 centre, float radius, Vec2 screen) const {
        return frustum(screen).sees(centre, radius);
    }

    // The main camera: the first enabled one on an object tagged "MainCamera", else the
    // enabled one with the lowest depth; nullptr when there is none.
    static Camera* main(const World& world);
    // Every enabled camera on an active object, in drawing order (ascending depth).
    static void drawOrder(const World& world, std::vector<Camera*>& out);
    // The viewports (pixels, origin bottom-left) of the cameras drawn after this one: where
    // the screen shows another view than this camera's.
    void viewportsOver(Vec2 screen, std::vector<Rect>& out) const;

private:
    // The view as last worked out, kept while its pose (the transform's change count), the
    // screen, rect, lens and projection (compared bit for bit) stay the same: many health bars
    // and the renderer project through one camera each frame.
    using LensKey = std::array<float, 11>;
    LensKey lensKey(Vec2 screen) const;
    struct View {
        Mat4 viewProjection;
        Rect rect; // the pixel rectangle, where no UI element gives it
        Vec3 position, forward;
        std::uint64_t serial = 0;
    };
    const View& view(Vec2 screen) const;
    mutable LensKey lens_{};
    mutable std::uint64_t pose_ = 0;
    mutable bool viewKept_ = false;
    mutable View view_;
};

// A point through a column-major matrix, with the perspective divide; w is returned apart.
Vec3 projectPoint(const Mat4& m, Vec3 p, float& w);

} // namespace engine
