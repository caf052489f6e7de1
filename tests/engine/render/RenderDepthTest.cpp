// What stands in front hides what is behind it, whatever is drawn last: a glowing marker, an
// explosion's particles and a flat disc on the ground behind a block never paint over the
// block. Needs a GL context (a hidden window); skips without one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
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
#include "engine/render/ParticleEmitter.h"
#include "tests/support/GlRig.h"

using namespace engine;

namespace {

class RenderDepth : public gltest::GlRig {
public:
    void SetUp() override {
        GlRig::SetUp();
        if (IsSkipped()) return;
        e.world().createObject("Sun").addComponent<Light>().shadows = false;
        SceneObject& cam = e.world().createObject("Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 2, -12});
        cam.transform().lookAt({0, 1.5f, 0});
        main = &cam.addComponent<Camera>();
    }
    MeshRenderer& mesh(const char* name, const char* kind, Vec3 at, Vec3 size, Vec3 color) {
        SceneObject& o = e.world().createObject(name);
        o.transform().setPosition(at);
        MeshRenderer& m = o.addComponent<MeshRenderer>();
        m.mesh = kind;
        m.size = size;
        m.color = color;
        return m;
    }
    // The colour at the centre of a camera's viewport.
    std::vector<int> centre(const Camera& cam) {
        draw(); // the first frame makes the meshes
        const std::vector<unsigned char> rgba = draw();
        const Vec2 s = e.screenSize();
        const Rect r = cam.pixelRect(s); // origin bottom-left; rows read top first
        const std::size_t x = std::size_t(r.x + r.width / 2), y = std::size_t(s.y - (r.y + r.height / 2));
        const std::size_t i = (y * std::size_t(s.x) + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    Camera* main = nullptr;
};

TEST_F(RenderDepth, ABlockInFrontHidesGlowingMarkersDiscsAndParticlesBehindIt) {
    // A dark block between the camera and everything bright.
    mesh("Block", "box", {0, 1.5f, -2}, {6, 4, 1}, {0.05f, 0.05f, 0.3f});
    const std::vector<int> block = centre(*main);
    // Small, bright things behind it, drawn after the block (they are smaller).
    mesh("Flag", "box", {0, 1.5f, 3}, {1.2f, 0.8f, 0.1f}, {1, 0.6f, 0.1f}).emission = 1;
    mesh("Disc", "cylinder", {0, 1.5f, 4}, {3, 0.08f, 3}, {1, 0.6f, 0.1f}).emission = 1;
    SceneObject& fx = e.world().createObject("Blast");
    fx.transform().setPosition({0, 1.5f, 3});
    fx.setActive(false); // set up before it starts, as scene data would
    ParticleEmitter& p = fx.addComponent<ParticleEmitter>();
    p.burst = 60;
    p.rate = 0;
    p.lifetime = 5;
    p.speed = 0;
    p.startSize = p.endSize = 3;
    p.startColor = p.endColor = {1, 0.9f, 0.4f};
    p.additive = true;
    fx.setActive(true);
    e.frame(1.0 / 60);
    ASSERT_GT(p.count(), 0);
    // Full screen and scaled down, and in a second camera's corner viewport drawn over the
    // first (the way the mission's target view is).
    SceneObject& inset = e.world().createObject("Inset");
    inset.transform().setPosition({0, 2, -12});
    inset.transform().lookAt({0, 1.5f, 0});
    Camera& corner = inset.addComponent<Camera>();
    corner.rect = {0.6f, 0.55f, 0.35f, 0.4f};
    corner.depth = 6;
    for (float scale : {1.0f, 0.5f})
        for (const Camera* cam : {main, &corner}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (cam == main ? ", main" : ", corner"));
            e.graphics().renderScale = scale;
            const std::vector<int> seen = centre(*cam);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(seen[std::size_t(c)], block[std::size_t(c)], 12) << "channel " << c;
        }
}

} // namespace
