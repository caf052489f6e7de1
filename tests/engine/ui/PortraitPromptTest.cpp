#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/ui/Gui.h"
#include "engine/ui/PortraitPrompt.h"

using namespace engine;

namespace {

bool promptDrawn(Engine& e) {
    const auto draws = e.gui().textureDraws();
    return std::any_of(draws.begin(), draws.end(),
                       [](const Gui::TextureDraw& d) { return d.text == PortraitPrompt::kText; });
}

} // namespace

TEST(PortraitPrompt, ATallScreenCoversTheGameAndStopsItsTimeUntilTurned) {
    Engine e;
    e.frame(0.1);
    EXPECT_FALSE(e.portraitPrompt().showing());
    EXPECT_FALSE(promptDrawn(e));

    e.setScreenSize({390, 844});
    e.frame(0.1);
    EXPECT_TRUE(e.portraitPrompt().showing());
    EXPECT_TRUE(e.suspended());
    EXPECT_TRUE(e.audio().paused());
    const double t = e.clock().now();
    for (int i = 0; i < 5; ++i) e.frame(0.1);
    EXPECT_EQ(e.clock().now(), t);
    EXPECT_TRUE(promptDrawn(e));

    e.setScreenSize({844, 390});
    e.frame(0.1);
    EXPECT_FALSE(e.portraitPrompt().showing());
    EXPECT_FALSE(e.suspended());
    EXPECT_FALSE(e.audio().paused());
    e.frame(0.1);
    EXPECT_GT(e.clock().now(), t);
    EXPECT_FALSE(promptDrawn(e));
}

TEST(PortraitPrompt, ResumesOnlyWhatItSuspended) {
    // Suspended and paused by something else first (a full-screen advert): turning the screen
    // back leaves both as they were.
    Engine e;
    e.setSuspended(true);
    e.audio().setPaused(true);
    e.setScreenSize({720, 1280});
    e.frame(0.1);
    EXPECT_TRUE(e.portraitPrompt().showing());
    e.setScreenSize({1280, 720});
    e.frame(0.1);
    EXPECT_TRUE(e.suspended());
    EXPECT_TRUE(e.audio().paused());

    // Resumed by that other thing while upright: the prompt takes the suspension over, so the
    // game still does not run behind it, and gives it back when turned.
    e.setSuspended(false);
    e.audio().setPaused(false);
    e.setScreenSize({720, 1280});
    e.frame(0.1);
    e.setSuspended(false); // the advert closes behind the prompt
    e.frame(0.1);
    EXPECT_TRUE(e.suspended());
    e.setScreenSize({1280, 720});
    e.frame(0.1);
    EXPECT_FALSE(e.suspended());
    EXPECT_FALSE(e.audio().paused());
}

TEST(PortraitPrompt, ASquareScreenIsNotPortrait) {
    Engine e;
    e.setScreenSize({800, 800});
    e.frame(0.1);
    EXPECT_FALSE(e.portraitPrompt().showing());
    EXPECT_FALSE(e.suspended());
}
