// Cameras: projection of world points to the screen (pixels, origin bottom-left), viewport
// rectangles, the main camera, and which renderers a camera sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

struct CameraFixture : ::testing::Test {
    Engine e{EngineConfig{.seed = 1, .screenSize = {1280, 720}}};
    Camera& camera(const char* name, Vec3 at, Vec3 euler = {}) {
        SceneObject& o = e.world().createObject(name);
        o.transform().setPosition(at);
        o.transform().setEulerAngles(euler);
        return o.addComponent<Camera>();
    }
    MeshRenderer& box(const char* name, Vec3 at, Vec3 size = Vec3::one()) {
        SceneObject& o = e.world().createObject(name);
        o.transform().setPosition(at);
        MeshRenderer& m = o.addComponent<MeshRenderer>();
        m.size = size;
        return m;
    }
};

void expectNear(Rect got, Rect want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.width, want.width, tol);
    EXPECT_NEAR(got.height, want.height, tol);
}

void expectNear(Vec3 got, Vec3 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

using CameraProjection = CameraFixture;

TEST_F(CameraProjection, KnownPointsLandWhereTheFieldOfViewPutsThem) {
    Camera& c = camera("cam", {0, 0, 0});
    c.fieldOfView = 90; // at distance 10 the view is 20 high and 20 * 16/9 wide
    const float halfWidth = 10 * 1280.0f / 720.0f;
    expectNear(c.worldToScreenPoint({0, 0, 10}), {640, 360, 10});
    expectNear(c.worldToScreenPoint({0, 10, 10}), {640, 720, 10});
    expectNear(c.worldToScreenPoint({-halfWidth, -10, 10}), {0, 0, 10});
    expectNear(c.worldToScreenPoint({halfWidth * 0.5f, 5, 10}), {960, 540, 10});
    EXPECT_LT(c.worldToScreenPoint({0, 0, -4}).z, 0) << "behind the camera";

    // Moved and turned: the same point relative to the camera lands on the same pixel.
    c.transform().setPosition({5, 2, -3});
    c.transform().setEulerAngles({30, 45, 0});
    const Transform& t = c.transform();
    const Vec3 p = t.position() + t.forward() * 10 + t.up() * 5 + t.right() * (halfWidth * 0.5f);
    expectNear(c.worldToScreenPoint(p), {960, 540, 10});
}

TEST_F(CameraProjection, ViewportRectanglePlacesThePicture) {
    Camera& c = camera("top", {0, 0, 0});
    c.rect = {0.5f, 0, 0.5f, 0.5f}; // the bottom-right quarter
    expectNear(c.pixelRect(), {640, 0, 640, 360});
    expectNear(c.worldToScreenPoint({0, 0, 10}), {960, 180, 10});
    c.rect = {0.8f, 0.9f, 0.5f, 0.5f}; // partly off the screen: only what is on it counts
    expectNear(c.pixelRect(), {1024, 648, 256, 72});
    // A screen of another size scales the rectangle with it.
    c.rect = {0.72f, 0.66f, 0.25f, 0.25f};
    expectNear(c.pixelRect({2000, 1000}), {1440, 660, 500, 250});
}

TEST_F(CameraProjection, OrthographicKeepsSizeWithDistance) {
    Camera& c = camera("radar", {0, 50, 0}, {90, 0, 0}); // looking straight down
    c.orthographic = true;
    c.orthographicSize = 10;
    const Vec3 up = c.transform().up();
    expectNear(c.worldToScreenPoint(Vec3{0, 0, 0} + up * 10), {640, 720, 50});
    expectNear(c.worldToScreenPoint(Vec3{0, 40, 0} + up * 10), {640, 720, 10});
}

TEST_F(CameraFixture, MainCameraIsTheTaggedOneElseTheLowestDepth) {
    Camera& a = camera("a", {});
    Camera& b = camera("b", {});
    Camera& c = camera("c", {});
    a.depth = 3;
    b.depth = -1;
    c.depth = 1;
    EXPECT_EQ(Camera::main(e.world()), &b);
    c.object().setTag("MainCamera");
    EXPECT_EQ(Camera::main(e.world()), &c);
    c.setEnabled(false);
    EXPECT_EQ(Camera::main(e.world()), &b);
    std::vector<Camera*> order;
    Camera::drawOrder(e.world(), order);
    EXPECT_EQ(order, (std::vector<Camera*>{&b, &a}));
    b.object().setActive(false);
    a.object().setActive(false);
    EXPECT_EQ(Camera::main(e.world()), nullptr);
}

TEST_F(CameraFixture, TheKeptMainCameraFollowsCamerasAndTagsThatChange) {
    Camera& a = camera("a", {});
    Camera& b = camera("b", {});
    b.object().setTag("MainCamera");
    EXPECT_EQ(Camera::main(e.world()), &b);
    a.object().setTag("MainCamera"); // added first, so now first
    EXPECT_EQ(Camera::main(e.world()), &a);
    a.object().setActive(false);
    EXPECT_EQ(Camera::main(e.world()), &b);
    a.object().setActive(true);
    EXPECT_EQ(Camera::main(e.world()), &a);
    Camera& later = camera("later", {});
    later.object().setTag("MainCamera");
    EXPECT_EQ(Camera::main(e.world()), &a) << "a later one does not take over";
    e.world().destroyImmediate(a.object());
    EXPECT_EQ(Camera::main(e.world()), &b);
    b.object().setTag("Untagged");
    EXPECT_EQ(Camera::main(e.world()), &later);
}

using Visibility = CameraFixture;

TEST_F(Visibility, RenderersAreVisibleOnlyWhenACameraSeesThem) {
    Camera& c = camera("cam", {0, 0, 0});
    c.farClip = 100;
    MeshRenderer& front = box("front", {0, 0, 10});
    MeshRenderer& behind = box("behind", {0, 0, -10});
    MeshRenderer& far = box("far", {0, 0, 150});
    MeshRenderer& edge = box("edge", {30, 0, 10}, {45, 1, 1}); // mostly off to the right
    MeshRenderer& side = box("side", {40, 0, 10});
    MeshRenderer& hidden = box("hidden", {0, 0, 10});
    hidden.object().setActive(false);
    MeshRenderer::updateVisibility(e.world(), e.screenSize());
    EXPECT_TRUE(front.isVisible());
    EXPECT_FALSE(behind.isVisible());
    EXPECT_FALSE(far.isVisible());
    EXPECT_TRUE(edge.isVisible());
    EXPECT_FALSE(side.isVisible());
    EXPECT_FALSE(hidden.isVisible());

    // Any camera will do: a second one looking back sees the one behind.
    Camera& back = camera("back", {0, 0, 0}, {0, 180, 0});
    back.rect = {0, 0, 0.25f, 0.25f};
    MeshRenderer::updateVisibility(e.world(), e.screenSize());
    EXPECT_TRUE(behind.isVisible());

    // Nothing is seen with no camera; a renderer switched off is not seen either.
    back.setEnabled(false);
    front.setEnabled(false);
    MeshRenderer::updateVisibility(e.world(), e.screenSize());
    EXPECT_FALSE(behind.isVisible());
    EXPECT_FALSE(front.isVisible());
    c.object().setActive(false);
    front.setEnabled(true);
    MeshRenderer::updateVisibility(e.world(), e.screenSize());
    EXPECT_FALSE(front.isVisible());
}

TEST_F(Visibility, BoundsFollowScaleAndParents) {
    camera("cam", {0, 0, 0});
    // A small box just past the right edge of the view comes into it when scaled up.
    MeshRenderer& m = box("grow", {20, 0, 10});
    MeshRenderer::updateVisibility(e.world(), e.screenSize());
    EXPECT_FALSE(m.isVisible());
    m.transform().setLocalScale({8, 8, 8});
    MeshRenderer::updateVisibility(e.world(), e.screenSize());
    EXPECT_TRUE(m.isVisible());
    // Carried by a parent turned half round, it ends up behind the camera.
    SceneObject& pivot = e.world().createObject("pivot");
    m.transform().setLocalScale(Vec3::one());
    m.transform().setParent(&pivot.transform(), false);
    m.transform().setLocalPosition({0, 0, 10});
    MeshRenderer::updateVisibility(e.world(), e.screenSize());
    EXPECT_TRUE(m.isVisible());
    pivot.transform().setEulerAngles({0, 180, 0});
    MeshRenderer::updateVisibility(e.world(), e.screenSize());
    EXPECT_FALSE(m.isVisible());
}

} // namespace

// The kept view-projection is the one worked out afresh, whatever changed since the last use.
TEST_F(CameraFixture, KeptViewProjectionFollowsPoseLensViewportAndScreen) {
    Camera& cam = camera("Cam", {0, 2, -10}, {10, 0, 0});
    const Vec2 screen{1280, 720};
    auto fresh = [&](Vec2 s) { return cam.projectionMatrix(cam.aspect(s)) * cam.viewMatrix(); };
    struct Change {
        const char* what;
        std::function<void()> apply;
        Vec2 screen;
    };
    const Change changes[] = {
        {"nothing", [] {}, screen},
        {"moved",
         [&] {
             cam.transform().setPosition({3, 2, -10});
         },
         screen},
        {"turned",
         [&] {
             cam.transform().rotate({0, 1, 0}, 20);
         },
         screen},
        {"its parent moved",
         [&] {
             SceneObject& rig = e.world().createObject("Rig");
             cam.transform().setParent(&rig.transform());
             rig.transform().setPosition({0, 5, 0});
         },
         screen},
        {"its parent moved again",
         [&] {
             cam.transform().parent()->setPosition({0, 6, 1});
         },
         screen},
        {"the rig's parent turned",
         [&] {
             SceneObject& base = e.world().createObject("Base");
             cam.transform().parent()->setParent(&base.transform());
             (void)cam.viewProjection(screen);
             base.transform().rotate({0, 1, 0}, 30);
         },
         screen},
        {"taken out taking its local values", [&] { cam.transform().setParent(nullptr, false); }, screen},
        {"field of view", [&] { cam.fieldOfView = 40; }, screen},
        {"near and far",
         [&] {
             cam.nearClip = 1;
             cam.farClip = 50;
         },
         screen},
        {"viewport",
         [&] {
             cam.rect = {0, 0, 0.5f, 1};
         },
         screen},
        {"screen", [] {}, {800, 600}},
        {"orthographic", [&] { cam.orthographic = true; }, screen},
        {"orthographic size", [&] { cam.orthographicSize = 9; }, screen},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        (void)cam.viewProjection(screen);
        c.apply();
        const Mat4 want = fresh(c.screen);
        EXPECT_TRUE(std::equal(want.m, want.m + 16, cam.viewProjection(c.screen).m));
        // A point on screen from the kept view is where the camera's pose now puts it.
        const Vec3 p{1, 1, 5}, got = cam.worldToScreenPoint(p, c.screen);
        float w;
        const Vec3 ndc = projectPoint(want, p, w);
        const Rect r = cam.pixelRect(c.screen);
        EXPECT_EQ(got.x, r.x + (ndc.x * 0.5f + 0.5f) * r.width);
        EXPECT_EQ(got.y, r.y + (ndc.y * 0.5f + 0.5f) * r.height);
        EXPECT_EQ(got.z, dot(p - cam.transform().position(), cam.transform().forward()));
    }
}
