// Parts that keep still are drawn together: a mission frame stays within 150 draw calls
// whatever the battle does, and a batched part that moves, changes colour or is destroyed
// shows as it is now, not as it was baked. Needs a GL context (a hidden window); skips
// without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/GlRig.h"
#include "tools/gunner/Gunner.h"
#include "tools/gunner/MissionRig.h"

using namespace engine;

namespace {

class Batching : public gltest::GlRig {
public:
    void SetUp() override {
        GlRig::SetUp();
        if (IsSkipped()) return;
        Light& sun = e.world().createObject("Sun").addComponent<Light>();
        sun.shadows = false;
        sun.fogDensity = 0;
        SceneObject& cam = e.world().createObject("Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({20, 0, -10}); // inside one cell of the scenery
        cam.addComponent<Camera>().clearMode = "color";
    }
    // A glowing box, so its pixels are its colour whatever the light.
    MeshRenderer& box(const std::string& name, Vec3 at, Vec3 color, Transform* parent = nullptr) {
        SceneObject& o = e.world().createObject(name);
        if (parent) o.transform().setParent(parent, false);
        o.transform().setLocalPosition(at);
        MeshRenderer& m = o.addComponent<MeshRenderer>();
        m.color = color;
        m.emission = 1;
        return m;
    }
    // The colour where a world point is drawn.
    std::vector<int> at(Vec3 world) {
        const std::vector<unsigned char> rgba = draw();
        const Camera* cam = Camera::main(e.world());
        const Vec3 p = cam->worldToScreenPoint(world);
        const Vec2 s = e.screenSize();
        const std::size_t x = std::size_t(p.x), y = std::size_t(s.y - p.y);
        const std::size_t i = (y * std::size_t(s.x) + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

const std::vector<int> kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

TEST_F(Batching, StillPartsOfManyColoursAreOneDrawAndShowWhatTheyAreNow) {
    const std::vector<int> background = at({20, 0, 0});
    const int empty = renderer->drawCalls();
    MeshRenderer& left = box("Left", {18, 0, 0}, {1, 0, 0});
    MeshRenderer& right = box("Right", {22, 0, 0}, {0, 0, 1});
    box("Middle", {20, 0, 0}, {0, 1, 0});
    EXPECT_EQ(at({18, 0, 0}), kRed);
    EXPECT_EQ(at({20, 0, 0}), kGreen);
    EXPECT_EQ(at({22, 0, 0}), kBlue);
    EXPECT_EQ(renderer->drawCalls(), empty + 1) << "three still boxes of three colours are not one draw";

    right.color = {0, 1, 0};
    EXPECT_EQ(at({22, 0, 0}), kGreen) << "a new colour";
    left.transform().setLocalPosition({18, 2, 0});
    EXPECT_EQ(at({18, 2, 0}), kRed) << "moved";
    EXPECT_EQ(at({18, 0, 0}), background) << "still where it was";
    e.world().destroy(right.object());
    e.frame(1.0 / 60); // removed at the end of the frame
    EXPECT_EQ(at({22, 0, 0}), background) << "destroyed";
    EXPECT_EQ(at({20, 0, 0}), kGreen) << "the one left of the batch";
}

// A view in a corner of the screen (the top view, the radar) draws the parts of a batch that
// it sees, and not the small props among them; the main view still draws the batch whole.
TEST_F(Batching, ASmallViewDrawsOnlyTheBigPartsInItsSight) {
    for (int i = 0; i < 8; ++i) box("Block", {float(i) * 8 - 30, 0, 30}, {0, 0, 1}).size = {4, 4, 4};
    box("Pebble", {-30, 2.5f, 30}, {1, 0, 0}).size = {0.5f, 0.5f, 0.5f};
    draw();
    const long mainOnly = renderer->triangles();
    SceneObject& o = e.world().createObject("TopView");
    o.transform().setPosition({-30, 40, 30});
    o.transform().setEulerAngles({90, 0, 0}); // straight down
    Camera& top = o.addComponent<Camera>();
    top.fieldOfView = 30;
    top.rect = {0.75f, 0.5f, 0.25f, 0.5f};
    top.depth = 1;
    top.clearMode = "color";
    const std::vector<unsigned char> rgba = draw();
    const long added = renderer->triangles() - mainOnly;
    // Two of the eight blocks lie in its sight (12 triangles a box), the pebble is left out.
    EXPECT_GT(added, 0);
    EXPECT_LE(added, 2 * 12) << "the small view drew more than the blocks it sees";
    const Vec3 p = top.worldToScreenPoint({-30, 2.5f, 30});
    const std::size_t x = std::size_t(p.x), y = std::size_t(e.screenSize().y - p.y);
    const std::size_t i = (y * std::size_t(e.screenSize().x) + x) * 4;
    EXPECT_EQ((std::vector<int>{rgba[i], rgba[i + 1], rgba[i + 2]}), kBlue) << "the block under the pebble";
}

TEST_F(Batching, PartsThatMoveTogetherAreOneDrawWhereTheirParentIsNow) {
    SceneObject& tank = e.world().createObject("Tank");
    tank.transform().setPosition({20, 0, 0});
    box("Hull", {-1, 0, 0}, {1, 0, 0}, &tank.transform());
    box("Turret", {1, 0, 0}, {0, 0, 1}, &tank.transform());
    draw();
    const int still = renderer->drawCalls();
    for (int i = 1; i <= 3; ++i) {
        tank.transform().setPosition({20, 0.5f * float(i), 0});
        EXPECT_EQ(at({19, 0.5f * float(i), 0}), kRed) << "frame " << i;
        EXPECT_EQ(at({21, 0.5f * float(i), 0}), kBlue) << "frame " << i;
        EXPECT_EQ(renderer->drawCalls(), still) << "the moving hull and turret are not one draw";
    }
}

// The scripted gunner plays each mission with the gun of the most parts: turns, launches,
// action cameras, explosions and wrecks. Drawn at 1280 x 720 (into a small window: what is
// counted is the calls, not the pixels).
TEST(MissionDrawCalls, NoFrameOfABattleInAnyMissionTakesMoreThan150) {
    std::string err;
    auto window = sdl::Window::open({.width = 320, .height = 180, .vsync = false, .hidden = true}, err);
    if (!window) GTEST_SKIP() << "no GL context here: " << err;
    for (int mission = 1; mission <= 4; ++mission) {
        gunner::MissionRig rig(std::string(SALVO_SOURCE_DIR) + "/assets", 4);
        auto r = gl::GlRenderer::create(std::string(SALVO_SOURCE_DIR) + "/assets", err);
        ASSERT_TRUE(r) << err;
        gl::GlRenderer* gl = r.get();
        rig.engine().setRenderer(std::move(r));
        rig.engine().setScreenSize({1280, 720});
        ASSERT_EQ(rig.load(mission), "");
        int most = 0, frames = 0;
        gunner::Gunner g(
            rig.engine(),
            [&](FrameInput in) {
                rig.frame(std::move(in));
                most = std::max(most, gl->drawCalls());
                ++frames;
            },
            rig.dt());
        const gunner::Result res = g.play(25);
        EXPECT_GT(res.shots, 2) << "mission " << mission << ": the gunner hardly fired";
        EXPECT_LE(most, 150) << "mission " << mission;
        std::printf("mission %d: at most %d draw calls in %d frames\n", mission, most, frames);
    }
}

} // namespace
