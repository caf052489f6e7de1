// A renderer made from start-up work done on another thread (the font atlas with the UI's
// sprites, the puffs) draws as one that did it all itself. Needs a GL context, else it skips.
#include <gtest/gtest.h>

#include <future>

#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "tests/support/GlRig.h"

using namespace engine;

namespace {

using RenderPrepared = gltest::GlRig;

TEST_F(RenderPrepared, DrawsAsARendererThatPreparedItself) {
    uiElement("Panel", {10, 10}, {120, 60}).addComponent<UiImage>().sprite = SpriteRef{"builtin:button"};
    uiElement("Dot", {140, 10}, {40, 40}).addComponent<UiImage>().sprite = SpriteRef{"builtin:round"};
    UiText& text = uiElement("Label", {10, 90}, {300, 40}).addComponent<UiText>();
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
