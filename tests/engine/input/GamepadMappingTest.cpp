// A game controller presses the keys the desktop controls read.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "artillery/ElevationButton.h"
#include "artillery/touchbtn.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/input/GamepadMapping.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/UiSlider.h"
#include "tests/support/DesktopRig.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

// Asks about each key code from the lowest up, so the result is in Key order whatever order the
// keys went down in. Expected lists must be written in that order too, Escape before Space and
// Left before Right, or they fail although the same keys are held.
std::vector<Key> heldKeys(const GamepadMapping& m) {
    std::vector<Key> out;
    for (std::size_t k = 0; k < std::size_t(Key::Count); ++k)
        if (m.held(Key(k))) out.push_back(Key(k));
    return out;
}

GamepadState stick(float x, float y) {
    GamepadState s;
    s.leftX = x;
    s.leftY = y;
    return s;
}

} // namespace

TEST(GamepadMapping, PadStatesHoldTheKeys) {
    struct Case {
        const char* what;
        GamepadState pad;
        std::vector<Key> held;
    };
    GamepadState dpad;
    dpad.dpadLeft = dpad.dpadUp = true;
    GamepadState buttons;
    buttons.a = buttons.start = true;
    GamepadState back;
    back.back = true;
    GamepadState triggers;
    triggers.rightTrigger = 0.9f;
    triggers.leftTrigger = 0.2f;
    // The two sources do not cancel out: the stick holds Right while the d-pad holds Left, and the
    // game gets both.
    GamepadState both = stick(0.8f, 0);
    both.dpadLeft = true;
    const Case cases[] = {
        {"at rest", {}, {}},
        {"inside the dead zone", stick(0.45f, -0.45f), {}},
        {"stick left and up (y grows downwards)", stick(-0.7f, -0.9f), {Key::Left, Key::Up}},
        {"stick right and down", stick(1, 1), {Key::Right, Key::Down}},
        {"d-pad", dpad, {Key::Left, Key::Up}},
        {"stick and d-pad against each other", both, {Key::Left, Key::Right}},
        {"A fires, Start is back", buttons, {Key::Escape, Key::Space}},
        {"Back is back", back, {Key::Escape}},
        {"right trigger past half, left short of it", triggers, {Key::Plus}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new mapping for each case, because update() remembers the keys it holds and would
        // report changes left over from the case before.
        GamepadMapping m;
        std::vector<KeyEdge> edges;
        m.update(c.pad, 0, edges);
        EXPECT_EQ(heldKeys(m), c.held);
        EXPECT_EQ(edges.size(), c.held.size()); // one down each, nothing else
    }
}

TEST(GamepadMapping, StickHysteresisReportsEachChangeOnce) {
    GamepadMapping m;
    std::vector<KeyEdge> edges;
    // In, wobbling between the two thresholds, back to the middle: one down, one up.
    for (float x : {-0.2f, -0.6f, -0.4f, -0.55f, -0.35f, -0.1f}) m.update(stick(x, 0), 0, edges);
    // All six updates append to one vector, so a second down from -0.55, after the stick had eased
    // back to -0.4, would show up here as an extra pair.
    EXPECT_EQ(edges, (std::vector<KeyEdge>{{Key::Left, true}, {Key::Left, false}}));
    // Short of the press threshold it never goes down at all.
    edges.clear();
    m.update(stick(0.45f, 0), 0, edges);
    EXPECT_TRUE(edges.empty());
}

TEST(GamepadMapping, HeldTriggerRepeatsLikeAKeyAndUnplugLetsGo) {
    GamepadMapping m;
    std::vector<KeyEdge> edges;
    GamepadState s;
    s.rightTrigger = 1;
    m.update(s, 10, edges);
    // The first repeat is due 0.4 s after the press at 10, so 10.39 is just too early.
    m.repeat(10.39, edges);
    EXPECT_EQ(edges, (std::vector<KeyEdge>{{Key::Plus, true}}));
    edges.clear();
    // A repeat is an up followed by a down. 10.4 and 10.5 give one each; 10.45 falls between them
    // and gives nothing.
    m.repeat(10.4, edges);
    m.repeat(10.45, edges);
    m.repeat(10.5, edges);
    const std::vector<KeyEdge> pair{{Key::Plus, false}, {Key::Plus, true}};
    EXPECT_EQ(edges, (std::vector<KeyEdge>{pair[0], pair[1], pair[0], pair[1]}));
    // After a stall one repeat, not a burst.
    edges.clear();
    m.repeat(20, edges);
    EXPECT_EQ(edges, pair);

    edges.clear();
    s.a = true;
    m.update(s, 20, edges);
    // Plus is still held from time 10, so the update added only Space. release() then sends an up
    // for both, so no key stays stuck once the pad is gone.
    m.release(edges);
    EXPECT_EQ(edges, (std::vector<KeyEdge>{{Key::Space, true}, {Key::Space, false}, {Key::Plus, false}}));
    EXPECT_TRUE(heldKeys(m).empty());
    edges.clear();
    m.repeat(30, edges); // nothing held, nothing repeats
    EXPECT_TRUE(edges.empty());
}

// The keys the pad holds reach the game as the window hands them over: the same turn and
// elevation values the touch buttons write, the fire button and the power steps.
TEST(GamepadMapping, PadDrivesTheSameChannelsAsTheTouchControls) {
    std::unique_ptr<Engine> eOwner = withGame();
    Engine& e = *eOwner;
    uitest::DesktopRig rig(e);
    UiSlider& slider = rig.slider;
    const int& fired = rig.fired;
    auto& turn = e.world().createObject("turn").addComponent<game::touchbtn>();
    auto& raise = e.world().createObject("raise").addComponent<game::ElevationButton>();

    GamepadMapping pad;
    std::vector<Key> held;
    double now = 0;
    auto frame = [&](const GamepadState& s) {
        std::vector<KeyEdge> edges;
        pad.update(s, now, edges);
        pad.repeat(now, edges);
        FrameInput in;
        for (const KeyEdge& k : edges) (k.down ? in.keysDown : in.keysUp).push_back(k.key);
        in.keysHeld = heldKeys(pad);
        e.frame(1.0 / 60, in);
        now += 1.0 / 60;
    };
    auto touch = [&](auto press) {
        press();
        return std::pair{e.prefs().getInt("leftright"), e.prefs().getInt("updown")};
    };

    frame(stick(-1, 0));
    const auto padLeft = std::pair{e.prefs().getInt("leftright"), e.prefs().getInt("updown")};
    EXPECT_EQ(padLeft, touch([&] { turn.pointleft(); }));
    frame(stick(1, 0));
    const int padRight = e.prefs().getInt("leftright");
    turn.pointright();
    EXPECT_EQ(padRight, e.prefs().getInt("leftright"));
    frame(stick(0, -1));
    const auto padUp = std::pair{e.prefs().getInt("leftright"), e.prefs().getInt("updown")};
    raise.direction = 1;
    EXPECT_EQ(padUp, touch([&] {
                  raise.OnPointerDown({});
                  turn.stop();
              }));
    frame({});
    EXPECT_EQ(e.prefs().getInt("updown"), 0);

    GamepadState a;
    a.a = true;
    frame(a);
    frame(a); // held, not pressed again
    EXPECT_EQ(fired, 1);

    GamepadState trigger;
    trigger.rightTrigger = 1;
    frame(trigger);
    EXPECT_FLOAT_EQ(slider.value(), 1.1f);
    // Held for half a second: the first repeat after 0.4 s, the next 0.1 s later.
    for (int i = 0; i < 30; ++i) frame(trigger);
    EXPECT_FLOAT_EQ(slider.value(), 1.3f);
    GamepadState lt;
    lt.leftTrigger = 1;
    frame(lt);
    EXPECT_FLOAT_EQ(slider.value(), 1.2f);
}
