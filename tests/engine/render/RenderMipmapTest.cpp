// Textures drawn much smaller than their size sample their smaller mip levels: each level must
// be there (a missing one leaves the texture incomplete, drawn black) and be the mean of the
// level above. Needs a GL context, else the test skips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ui/UiImage.h"
#include "tests/support/GlRig.h"

using namespace engine;

namespace {

using RenderMipmap = gltest::GlRig;

TEST_F(RenderMipmap, AMinifiedSpriteShowsTheMeanOfItsTexels) {
    // The built-in checker: 64 texels of 8 x 8 squares, white and 0.6 grey; drawn over 4 x 4
    // pixels it samples level 4, whose every texel covers two squares of each.
    uiElement("Checker", {10, 10}, {4, 4}).addComponent<UiImage>().sprite = SpriteRef{"builtin:checker"};
    e.frame(0.02);
    const auto rgba = draw();
    const int width = int(e.screenSize().x), height = int(e.screenSize().y);
    const unsigned char* px = &rgba[(std::size_t(height - 12) * std::size_t(width) + 12) * 4];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], 0.8 * 255, 6) << "channel " << k;
}

} // namespace
