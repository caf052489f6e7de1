// A renderer made from start-up work done on another thread (the font atlas with the UI's
// sprites, the puffs) draws as one that did it all itself. Needs a GL context, else it skips.
#include <gtest/gtest.h>

#include <future>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "tests/support/GlRig.h"

using namespace engine;

namespace {

using RenderPrepared = gltest::GlRig;

TEST_F(RenderPrepared, DrawsAsARendererThatPreparedItself) {
    SceneObject& canvas = e.world().createObject("Canvas");
    canvas.addComponent<UiCanvas>().scaleWithScreen = false;
    auto element = [&](const char* name, Vec2 at, Vec2 size) -> SceneObject& {
        SceneObject& o = e.world().createObject(name, &canvas.transform());
        UiRect& r = o.addComponent<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.position = at;
        r.size = size;
        return o;
    };
    element("Panel", {10, 10}, {120, 60}).addComponent<UiImage>().sprite = SpriteRef{"builtin:button"};
    element("Dot", {140, 10}, {40, 40}).addComponent<UiImage>().sprite = SpriteRef{"builtin:round"};
    UiText& text = element("Label", {10, 90}, {300, 40}).addComponent<UiText>();
    text.text = "Salvo 1234";
    text.fontSize = 28;
    text.color = {1, 1, 1};
    e.frame(0.02);
    const auto own = draw();

    auto prepared = std::async(std::launch::async, gl::GlRenderer::prepare);
    std::string err;
    renderer = gl::GlRenderer::create(std::string(SALVO_SOURCE_DIR) + "/assets", err, prepared.get());
    ASSERT_TRUE(renderer) << err;
    EXPECT_EQ(draw(), own);
}

} // namespace
