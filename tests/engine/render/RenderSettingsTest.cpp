// The renderer honours the graphics settings: no shadow pass and no shadow when shadows are
// off, and a scaled-down scene that still fills the window. Needs a GL context: a hidden window
// where a display (or the offscreen driver) gives one, else the tests skip.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsSettings.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/sdl/Window.h"
#include "tests/support/GlRig.h"

using namespace engine;

namespace {

class RenderSettings : public gltest::GlRig {
public:
    void SetUp() override {
        GlRig::SetUp();
        if (IsSkipped()) return;

        // A sun low in the back, a block standing on a plain, seen from above and behind.
        SceneObject& sun = e.world().createObject("Sun");
        sun.transform().setEulerAngles({50, 20, 0});
        sun.addComponent<Light>().shadowStrength = 1;
        SceneObject& cam = e.world().createObject("Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 14, -14});
        cam.transform().lookAt({0, 0, 2});
        cam.addComponent<Camera>();
        mesh("Ground", "box", {0, -0.5f, 0}, {60, 1, 60});
        mesh("Block", "box", {0, 3, 0}, {3, 6, 3});
    }
    void mesh(const char* name, const char* kind, Vec3 at, Vec3 size) {
        SceneObject& o = e.world().createObject(name);
        o.transform().setPosition(at);
        MeshRenderer& m = o.addComponent<MeshRenderer>();
        m.mesh = kind;
        m.size = size;
    }
    static double brightness(const std::vector<unsigned char>& rgba) {
        double sum = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        return sum / double(rgba.size() / 4);
    }
};

TEST_F(RenderSettings, ShadowsOffSkipsTheShadowPassAndDarkensNothing) {
    e.graphics().shadows = true;
    draw(); // the first frame makes the textures and meshes
    const double shadowed = brightness(draw());
    const int withPass = renderer->drawCalls();
    e.graphics().shadows = false;
    const double plain = brightness(draw());
    EXPECT_LT(renderer->drawCalls(), withPass) << "the casters are not drawn into the shadow map";
    EXPECT_GT(plain, shadowed + 1) << "the block's shadow is gone from the plain";
    e.graphics().shadows = true;
    EXPECT_NEAR(brightness(draw()), shadowed, 0.01) << "and comes back at once";
}

TEST_F(RenderSettings, AScaledSceneIsDrawnSmallerAndStillFillsTheWindow) {
    const Vec2 full = e.screenSize();
    const std::vector<unsigned char> sharp = draw();
    EXPECT_EQ(renderer->sceneSize(), full);
    e.graphics().renderScale = 0.5f;
    const std::vector<unsigned char> soft = draw();
    EXPECT_EQ(renderer->sceneSize(), (Vec2{std::round(full.x * 0.5f), std::round(full.y * 0.5f)}));
    // Every corner shows the scene, not the bare clear colour: the small picture was stretched over all of
    // it.
    const int w = int(full.x), h = int(full.y);
    for (auto [x, y] : {std::pair{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}}) {
        const std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(soft[i + std::size_t(c)]), int(sharp[i + std::size_t(c)]), 24) << x << "," << y;
    }
    EXPECT_NEAR(brightness(soft), brightness(sharp), 8);
    e.graphics().renderScale = 0.1f; // below the least: held at a half
    draw();
    EXPECT_EQ(renderer->sceneSize(), (Vec2{std::round(full.x * 0.5f), std::round(full.y * 0.5f)}));
}

} // namespace

// A dense screen draws the 3D scene no finer than the eye tells apart at a phone's distance; the
// preset may ask for less, never for more, and no screen goes below a half.
TEST_F(RenderSettings, ADenseScreenDrawsTheSceneAtTheDensityTheEyeResolves) {
    const Vec2 full = e.screenSize();
    struct Case {
        float dpi, preset, expected;
    } cases[] = {{0, 1, 1},         {300, 1, 1},    {330, 1, 1}, {460, 1, 330.0f / 460},
                 {460, 0.6f, 0.6f}, {2000, 1, 0.5f}};
    for (const Case& c : cases) {
        e.setDpi(c.dpi);
        e.graphics().renderScale = c.preset;
        draw();
        const float w = c.expected < 1 ? std::round(full.x * c.expected) : full.x;
        EXPECT_EQ(renderer->sceneSize().x, w) << c.dpi << " dpi, preset " << c.preset;
    }
}

// A view in a corner keeps its image between its redraws: every other frame, at once when shown
// again, never older than the frame before.
TEST_F(RenderSettings, ASmallViewIsRedrawnEveryOtherFrameAndAfreshWhenShownAgain) {
    SceneObject& o = e.world().createObject("Corner");
    o.transform().setPosition({0, 30, 0});
    o.transform().lookAt({0, 0, 0.01f});
    Camera& corner = o.addComponent<Camera>();
    corner.rect = {0, 0, 0.3f, 0.3f};
    corner.depth = 1;
    corner.clearMode = "color";
    corner.farClip = 5; // sees nothing but its background
    const int w = int(e.screenSize().x), h = int(e.screenSize().y);
    // A pixel in the corner (bottom-left, so the last rows read) is red or blue.
    auto redInCorner = [&](const std::vector<unsigned char>& rgba) {
        const std::size_t i = (std::size_t(h - 5) * std::size_t(w) + 5) * 4;
        EXPECT_NE(rgba[i] > 128, rgba[i + 2] > 128) << "neither red nor blue";
        return rgba[i] > 128;
    };
    const Vec3 red{1, 0, 0}, blue{0, 0, 1};
    corner.background = red;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(redInCorner(draw()));
    // Changed every frame: each frame shows this frame's colour or the last one's, and some show the last.
    int stale = 0;
    bool last = true;
    for (int i = 0; i < 8; ++i) {
        const bool now = i % 2 == 1;
        corner.background = now ? red : blue;
        const bool shown = redInCorner(draw());
        EXPECT_TRUE(shown == now || shown == last) << "frame " << i;
        stale += shown != now;
        last = now;
    }
    EXPECT_GE(stale, 3) << "the corner is redrawn every frame";
    EXPECT_LE(stale, 5) << "the corner is not redrawn every other frame";
    // Hidden for a frame, then shown with another colour: drawn afresh, not the old image, on
    // either turn.
    for (int offset = 0; offset < 2; ++offset) {
        corner.background = red;
        for (int i = 0; i < 2 + offset; ++i) draw();
        corner.setEnabled(false);
        draw();
        corner.setEnabled(true);
        corner.background = blue;
        EXPECT_FALSE(redInCorner(draw())) << "offset " << offset;
    }
}
