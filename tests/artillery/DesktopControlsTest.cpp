// Keyboard and wheel drive the same channels as the touch controls.
#include <gtest/gtest.h>

#include "artillery/DesktopControls.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/UiSlider.h"
#include "tests/support/DesktopRig.h"
#include "tests/support/TestEngines.h"

using namespace engine;
using namespace game;

TEST(DesktopControls, KeysWriteTheTurnAndElevationChannelsOnChangeOnly) {
    std::unique_ptr<Engine> eOwner = withGame();
    Engine& e = *eOwner;
    uitest::DesktopRig rig(e);
    UiSlider& slider = rig.slider;
    const int& fired = rig.fired;
    auto frame = [&](std::vector<Key> held, std::vector<Key> down = {}, float wheel = 0) {
        FrameInput in;
        in.keysHeld = std::move(held);
        in.keysDown = std::move(down);
        in.wheel = wheel;
        e.frame(1.0 / 60, in);
    };
    frame({});
    struct Case {
        std::vector<Key> held;
        int leftright, updown;
    };
    const Case cases[] = {{{Key::Left}, 1, 0},          {{Key::D}, -1, 0},
                          {{Key::A, Key::Right}, 0, 0}, {{Key::W}, 0, 1},
                          {{Key::S, Key::Left}, 1, -1}, {{}, 0, 0}};
    for (const Case& k : cases) {
        frame(k.held);
        EXPECT_EQ(e.prefs().getInt("leftright"), k.leftright);
        EXPECT_EQ(e.prefs().getInt("updown"), k.updown);
    }
    // A touch button held while no key changes is left alone.
    e.prefs().setInt("leftright", -1);
    frame({});
    EXPECT_EQ(e.prefs().getInt("leftright"), -1);

    frame({}, {Key::Plus});
    EXPECT_FLOAT_EQ(slider.value(), 1.1f);
    frame({}, {}, -3);
    EXPECT_FLOAT_EQ(slider.value(), 0.8f);
    frame({}, {Key::Space});
    EXPECT_EQ(fired, 1);
}
