// The renderer's warm-up draws every 3D pass once, and leaves no trace in the frames after it.
// Needs a GL context, else the test skips.
#include <gtest/gtest.h>

#include "app/Backends.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsSettings.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/GlRig.h"

using namespace engine;

namespace {

using RendererWarmUp = gltest::GlRig;

TEST_F(RendererWarmUp, DrawsEachPassAndTheNextFrameIsAsWithout) {
    e.world().createObject("Sun").addComponent<Light>();
    SceneObject& cam = e.world().createObject("Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 6, -8});
    cam.transform().lookAt({0, 0, 0});
    cam.addComponent<Camera>();
    SceneObject& block = e.world().createObject("Block");
    block.addComponent<MeshRenderer>().mesh = "box";
    block.transform().setPosition({1, 0.5f, 0});
    e.graphics().renderScale = 0.75f; // the warm-up's settings are the engine's: drawn off screen too
    e.frame(0.02);
    const auto before = draw();

    app::warmUpRenderer(*renderer, e);
    EXPECT_GE(renderer->drawCalls(), 3) << "the shadow, sky and mesh passes";
    EXPECT_EQ(draw(), before);
}

} // namespace
