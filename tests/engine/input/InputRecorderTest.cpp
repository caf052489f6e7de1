// A recorded session read back gives every frame what the recorded one had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputScript.h"
#include "engine/ui/UiSlider.h"

using namespace engine;

namespace {

// Finds no element at all. The replay must take its pointers from the recorded pixels and its UI
// presses from the recorded paths, without looking anything up in a scene.
struct NoUi : UiLocator {
    std::optional<Vec2> screenPointOf(std::string_view) const override { return std::nullopt; }
};

// One frame as the recorder is given it, with the edits and the suspend change that come before
// it. An empty suspendBefore means no change, which is different from false, a resume.
struct Frame {
    double dt;
    FrameInput in;
    Vec2 screen{1280, 720};
    std::vector<ScriptEdit> editsBefore;
    std::optional<bool> suspendBefore;
};

// Pass `held` in Key order, Space before Left: expectSame() sorts the downs and ups but compares
// the held keys as they stand.
FrameInput keys(std::vector<Key> down, std::vector<Key> up, std::vector<Key> held) {
    FrameInput f;
    f.keysDown = std::move(down);
    f.keysUp = std::move(up);
    f.keysHeld = std::move(held);
    return f;
}

std::vector<Key> sorted(std::vector<Key> k) {
    std::sort(k.begin(), k.end());
    return k;
}

void expectSame(const FrameInput& a, const FrameInput& b) {
    // The game asks whether a key went down or up, never in which order two keys did.
    EXPECT_EQ(sorted(a.keysDown), sorted(b.keysDown));
    EXPECT_EQ(sorted(a.keysUp), sorted(b.keysUp));
    EXPECT_EQ(a.keysHeld, b.keysHeld);
    // The sizes are asserted before the loop indexes both lists. A failed ASSERT leaves only this
    // helper, so the calling test goes on to its next frame.
    ASSERT_EQ(a.pointers.size(), b.pointers.size());
    for (std::size_t i = 0; i < a.pointers.size(); ++i) {
        EXPECT_EQ(a.pointers[i].fingerId, b.pointers[i].fingerId);
        EXPECT_EQ(a.pointers[i].phase, b.pointers[i].phase);
        // Bit for bit: a replay must hit the same pixel.
        EXPECT_EQ(a.pointers[i].position, b.pointers[i].position);
    }
    ASSERT_EQ(a.uiPresses.size(), b.uiPresses.size());
    for (std::size_t i = 0; i < a.uiPresses.size(); ++i) {
        EXPECT_EQ(a.uiPresses[i].path, b.uiPresses[i].path);
        EXPECT_EQ(a.uiPresses[i].down, b.uiPresses[i].down);
    }
    EXPECT_EQ(a.wheel, b.wheel);
    EXPECT_EQ(a.quitRequested, b.quitRequested);
}

} // namespace

TEST(InputRecorder, EveryKindOfEventReadsBackInItsFrame) {
    std::vector<Frame> frames;
    frames.push_back(
        {1.0 / 60, keys({Key::Left, Key::Space}, {}, {Key::Space, Key::Left})}); // held in Key order
    // Space let go; W tapped within the frame; Left let go and pressed again (a pad's repeat).
    frames.push_back({0.0171234567, keys({Key::W, Key::Left}, {Key::Space, Key::W, Key::Left}, {Key::Left})});
    frames.push_back({0.0171234567, keys({Key::Plus}, {Key::Left}, {Key::Plus})});
    FrameInput pointers;
    pointers.pointers = {{0, PointerPhase::Began, {0.1f, 1e-7f}},
                         {1, PointerPhase::Moved, {1279.333f, -3.25f}},
                         {2, PointerPhase::Stationary, {5, 5}},
                         {3, PointerPhase::Ended, {float(M_PI), 2}},
                         {4, PointerPhase::Cancelled, {0, 0}}};
    pointers.keysHeld = {Key::Plus};
    pointers.wheel = -2.5f;
    pointers.uiPresses = {{"Canvas/Fire Button", true}, {"Canvas/Power", false}};
    frames.push_back({0.02,
                      pointers,
                      {1920, 1080},
                      {{ScriptEdit::Kind::TimeScale, 0.3f, {}, {}, {}, {}, 0},
                       {ScriptEdit::Kind::Field, 0, "Gun/Cradle", "Fire", "Power", "650.5", 0},
                       {ScriptEdit::Kind::Pref, 0, "cash", {}, {}, {}, -7}},
                      true});
    FrameInput quit = keys({}, {Key::Plus}, {});
    quit.quitRequested = true;
    frames.push_back({0.02, quit, {1920, 1080}, {}, false});

    // A key with a space is carried quoted; one a replay may not set is left out.
    InputRecorder rec(ScriptStart{
        true, "rocketsScene1", 42, {{"leftright", -1}, {"cash", 100}, {"my #1 key", 3}, {"a=b", 9}}});
    double t = 0;
    for (const Frame& f : frames) {
        if (f.suspendBefore) rec.suspend(*f.suspendBefore);
        for (const auto& e : f.editsBefore) rec.edit(e);
        rec.frame(t, f.dt, f.in, f.screen);
        t += f.dt;
    }
    const std::string text = rec.script(t, t - 0.03);
    SCOPED_TRACE(text);

    const auto events = parseInputScript(text, "rec.txt");
    const ScriptStart start = scriptStart(events);
    EXPECT_TRUE(start.replay);
    EXPECT_EQ(start.scene, "rocketsScene1");
    EXPECT_EQ(start.seed, 42u);
    EXPECT_EQ(start.prefs, (std::vector<std::pair<std::string, std::int32_t>>{
                               {"leftright", -1}, {"cash", 100}, {"my #1 key", 3}}));

    ScriptedInput replay(events);
    const NoUi ui;
    double r = 0, dt = 1; // the replay's own frame time is overridden by the recording's
    bool watched = false;
    for (const Frame& f : frames) {
        SCOPED_TRACE(r);
        const FrameInput got = replay.next(r, dt, ui);
        const auto& c = replay.control();
        ASSERT_FALSE(c.stop);
        ASSERT_TRUE(c.dt);
        dt = *c.dt;
        EXPECT_EQ(dt, f.dt);
        if (c.screen) {
            EXPECT_EQ(*c.screen, f.screen);
        }
        EXPECT_EQ(c.suspend, f.suspendBefore);
        ASSERT_EQ(c.edits.size(), f.editsBefore.size());
        for (std::size_t i = 0; i < c.edits.size(); ++i) {
            EXPECT_EQ(c.edits[i].kind, f.editsBefore[i].kind);
            EXPECT_EQ(float(c.edits[i].amount), float(f.editsBefore[i].amount));
            EXPECT_EQ(c.edits[i].path, f.editsBefore[i].path);
            EXPECT_EQ(c.edits[i].type, f.editsBefore[i].type);
            EXPECT_EQ(c.edits[i].field, f.editsBefore[i].field);
            EXPECT_EQ(c.edits[i].value, f.editsBefore[i].value);
            EXPECT_EQ(c.edits[i].prefValue, f.editsBefore[i].prefValue);
        }
        watched = watched || c.watch;
        expectSame(got, f.in);
        r += dt;
    }
    EXPECT_TRUE(watched);
    EXPECT_EQ(r, t); // the same sums: the stop lands exactly after the last frame
    replay.next(r, dt, ui);
    EXPECT_TRUE(replay.control().stop);
}

TEST(InputRecorder, FrameTimeAndScreenAreWrittenOnlyWhenTheyChange) {
    InputRecorder rec(ScriptStart{true, "Menu", 1, {}});
    // The frames are all alike and have no input, so only the first one has anything to write.
    for (int i = 0; i < 100; ++i) rec.frame(i / 60.0, 1.0 / 60, {}, {1280, 720});
    const auto events = parseInputScript(rec.script(100 / 60.0), "rec.txt");
    // scene, seed, one dt, one screen, stop
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(rec.frames(), 100);
}

// Inspector edits are replayed through the fields' registered names.
TEST(ComponentFieldsByName, ReadAndWriteAsValuesAndText) {
    Engine e;
    SceneObject& o = e.world().createObject("power");
    auto& slider = o.addComponent<UiSlider>();
    ASSERT_FALSE(slider.type().fields.empty());
    // Takes the first field registered as a number instead of naming one, so the test does not
    // depend on what the slider calls its fields.
    const FieldInfo* number = nullptr;
    for (const auto& f : slider.type().fields)
        if (f->typeName == "number" && !number) number = f.get();
    ASSERT_NE(number, nullptr);

    // The setters return an error text, and an empty one means success.
    EXPECT_EQ(setFieldText(slider, number->name, "2.25"), "");
    EXPECT_EQ(getFieldText(slider, number->name), "2.25");
    EXPECT_EQ(getField(slider, number->name)->asNumber(), 2.25);
    // An integer is accepted by a number field, and its text then has no decimal part.
    EXPECT_EQ(setField(slider, number->name, Value::integer(3)), "");
    EXPECT_EQ(getFieldText(slider, number->name), "3");

    EXPECT_NE(setFieldText(slider, number->name, "two"), "");
    EXPECT_EQ(getFieldText(slider, number->name), "3"); // a bad value changes nothing
    EXPECT_NE(setField(slider, number->name, Value::string("x")), "");
    // An unknown name gives an empty result, so getField() may be dereferenced, as above, only for
    // a field known to exist.
    EXPECT_FALSE(getField(slider, "NoSuchField"));
    EXPECT_NE(setFieldText(slider, "NoSuchField", "1"), "");
}
