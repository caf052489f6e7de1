// What the renderer's textures cost and keep: the font atlas holds grey and alpha (drawn as
// grey, grey, grey, alpha), and a scene's first frame lets go of images only the last scene
// drew. The GL cases need a context, else they skip.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/gl/GlTextureCache.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiImage.h"
#include "tests/support/GlRig.h"
#include "tests/support/Scratch.h"

using namespace engine;

namespace {

TEST(TextureLevels, TwoChannelLevelsAreMeansAndStopAtTheCountAsked) {
    // 4 x 2 texels of grey and alpha: the level below is 2 x 1, each the mean of a 2 x 2 block.
    const unsigned char ga[] = {0, 255, 100, 255, 200, 0, 40, 0, 0, 255, 100, 255, 200, 0, 40, 0};
    const auto levels = gl::GlTextureCache::mipLevels(ga, 4, 2, 2, 2);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0], (std::vector<unsigned char>{50, 255, 120, 0}));
    EXPECT_EQ(gl::GlTextureCache::mipLevels(ga, 4, 2, 2).size(), 2u); // down to 1 x 1
    EXPECT_EQ(gl::textureBytes(4, 2, 3, 2), std::size_t(16 + 4 + 2));
}

using RenderTextures = gltest::GlRig;

TEST_F(RenderTextures, PanelsFromTheFontAtlasKeepTheirColour) {
    // Sampled as a plain two-channel image, white would come out yellow-green with no blue.
    auto& white = uiElement("White", {20, 20}, {80, 80}).addComponent<UiImage>();
    white.sprite = SpriteRef{"builtin:button"};
    auto& blue = uiElement("Blue", {200, 20}, {80, 80}).addComponent<UiImage>();
    blue.sprite = SpriteRef{"builtin:button"};
    blue.color = {0.2f, 0.4f, 1.0f};
    e.frame(0.02);
    const auto rgba = draw();
    const int width = int(e.screenSize().x), height = int(e.screenSize().y);
    const auto at = [&](int x, int y) {
        return &rgba[(std::size_t(height - 1 - y) * std::size_t(width) + x) * 4];
    };
    const unsigned char* w = at(60, 60);
    EXPECT_GT(w[0], 200);
    EXPECT_EQ(w[0], w[1]);
    EXPECT_EQ(w[1], w[2]);
    const unsigned char* b = at(240, 60);
    EXPECT_NEAR(b[0] / double(b[2]), 0.2, 0.03);
    EXPECT_NEAR(b[1] / double(b[2]), 0.4, 0.03);
}

TEST_F(RenderTextures, ASceneLetsGoOfTheArtOnlyTheLastSceneDrew) {
    testproc::ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Menu", "Mission"]})";
    std::ofstream(dir / "scenes/Menu.json") << R"({"objects": []})";
    std::ofstream(dir / "scenes/Mission.json") << R"({"objects": []})";
    Engine game{EngineConfig{.assetsDir = dir.path().string(), .screenSize = e.screenSize()}};
    ASSERT_EQ(game.scenes().loadBuildList(), "");
    const auto image = [&](const char* sprite) {
        SceneObject& c = game.world().createObject("Canvas");
        c.addComponent<UiCanvas>();
        SceneObject& o = game.world().createObject(sprite, &c.transform());
        o.addComponent<UiRect>().size = {64, 64};
        o.addComponent<UiImage>().sprite = SpriteRef{sprite};
    };
    const auto frame = [&] {
        game.frame(0.02);
        renderer->render(game);
        return renderer->textureMemory();
    };

    ASSERT_EQ(game.scenes().loadNow("Menu"), "");
    image("textures/ui/coin.png");
    image("textures/ui/gun1.png");
    frame();
    const gl::TextureMemory menu = frame();

    ASSERT_EQ(game.scenes().loadNow("Mission"), "");
    image("textures/ui/coin.png"); // drawn in both: kept
    const gl::TextureMemory mission = frame();
    EXPECT_EQ(mission.count, menu.count - 1);
    EXPECT_LT(mission.bytes, menu.bytes);
    // Only at a scene's start: later frames keep what they load.
    image("textures/ui/gun1.png");
    EXPECT_EQ(frame().count, menu.count);
    EXPECT_EQ(frame().count, menu.count);
}

} // namespace
