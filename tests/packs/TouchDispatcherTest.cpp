#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/scene/SceneManager.h"
#include "packs/TouchDispatcher.h"
#include "tests/support/TestEngines.h"

using namespace engine;
using packs::TouchDispatcher;

namespace {

struct Heard {
    PointerPhase phase;
    int finger;
    Vec2 at;
    bool operator==(const Heard& o) const { return phase == o.phase && finger == o.finger && at == o.at; }
};

std::ostream& operator<<(std::ostream& os, const Heard& h) {
    return os << "{phase " << int(h.phase) << ", finger " << h.finger << ", " << h.at.x << "," << h.at.y
              << "}";
}

// Finds no UI element at all, which is enough here because the scripts give their positions as
// plain screen coordinates.
struct NoUi final : UiLocator {
    std::optional<Vec2> screenPointOf(std::string_view) const override { return std::nullopt; }
};

// The recorder subscribes once per entry, so a phase left out here would go unheard and the tests
// expecting silence would prove less.
constexpr PointerPhase kPhases[] = {PointerPhase::Began, PointerPhase::Moved, PointerPhase::Stationary,
                                    PointerPhase::Ended, PointerPhase::Cancelled};

// Declared ahead because the fixture's engine takes it as an initializer, while the component it
// registers is defined further down.
void registerListener(ComponentRegistry& r);

class TouchDispatcherTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> eOwner = withGame({.seed = 1,
                                               .assetsDir = std::string(SALVO_SOURCE_DIR) + "/tests/assets",
                                               .components = {registerListener}});
    Engine& e = *eOwner;
    std::vector<Heard> heard;

    TouchDispatcher& dispatcherHearingAll(bool simulateMouse = false) {
        TouchDispatcher& d = TouchDispatcher::instance(e.world());
        d.simulateMouse = simulateMouse;
        // A handler is given only finger and position, so each one captures its own phase by value
        // to record it.
        for (PointerPhase p : kPhases)
            d.subscribe(p, [this, p](int finger, Vec2 at) { heard.push_back({p, finger, at}); });
        e.frame(1.0 / 60); // its start
        return d;
    }

    // Runs a script frame by frame until it is done.
    void play(std::string_view script) {
        ScriptedInput in(parseInputScript(script, "touch.txt"));
        NoUi ui;
        // Script time starts at 0 for each call, whatever the engine's clock says, and advances
        // with the frame length.
        for (double t = 0; !in.done(); t += 0.1) e.frame(0.1, in.next(t, 0.1, ui));
    }

    static FrameInput pointers(std::vector<PointerEvent> events) {
        FrameInput in;
        in.pointers = std::move(events);
        return in;
    }
};

TEST_F(TouchDispatcherTest, OneSharedInstanceKeptAcrossSceneLoads) {
    EXPECT_EQ(TouchDispatcher::existing(e.world()), nullptr);
    TouchDispatcher& d = TouchDispatcher::instance(e.world());
    EXPECT_EQ(&TouchDispatcher::instance(e.world()), &d);
    EXPECT_EQ(TouchDispatcher::existing(e.world()), &d);
    EXPECT_TRUE(d.object().keptAcrossLoads());

    ASSERT_EQ(e.scenes().loadBuildList(), "");
    ASSERT_EQ(e.scenes().loadNow("Empty"), "");
    e.frame(1.0 / 60);
    EXPECT_EQ(&TouchDispatcher::instance(e.world()), &d);
    EXPECT_EQ(e.world().findByName("TouchDispatcher"), &d.object());
}

TEST_F(TouchDispatcherTest, AGoneInstanceIsReplacedOnNextUse) {
    TouchDispatcher& first = TouchDispatcher::instance(e.world());
    e.world().destroyImmediate(first.object());
    EXPECT_EQ(TouchDispatcher::existing(e.world()), nullptr);
    TouchDispatcher& second = TouchDispatcher::instance(e.world());
    // The first reference is dangling by now and its address may be reused, so comparing the two
    // addresses would prove nothing; the new object's existence is checked instead.
    EXPECT_TRUE(second.object().ref().exists());
    EXPECT_EQ(TouchDispatcher::existing(e.world()), &second);
}

TEST_F(TouchDispatcherTest, ScriptedTouchesAreTheMouseAndCountOnlyWhileItIsSimulated) {
    dispatcherHearingAll();
    play("0 tap 120 40\n");
    EXPECT_TRUE(heard.empty());
}

TEST_F(TouchDispatcherTest, ATapIsABeginThenAnEnd) {
    dispatcherHearingAll(true);
    play("0 tap 120 40\n");
    EXPECT_EQ(heard,
              (std::vector<Heard>{{PointerPhase::Began, 0, {120, 40}}, {PointerPhase::Ended, 0, {120, 40}}}));
}

TEST_F(TouchDispatcherTest, ADragReportsItsMovesInScreenPixelsOriginTopLeft) {
    dispatcherHearingAll(true);
    // At 0.1 s a frame, 0.3 s gives a begin, two moves and an end. The moves are checked only for
    // phase and direction, the two ends for their exact position.
    play("0 drag 100 400 100 100 0.3\n"); // straight up the screen over three frames
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0], (Heard{PointerPhase::Began, 0, {100, 400}}));
    EXPECT_EQ(heard[1].phase, PointerPhase::Moved);
    EXPECT_EQ(heard[2].phase, PointerPhase::Moved);
    EXPECT_GT(heard[1].at.y, heard[2].at.y) << "moving up lowers y";
    EXPECT_EQ(heard[3], (Heard{PointerPhase::Ended, 0, {100, 100}}));
}

TEST_F(TouchDispatcherTest, AFingerHeldStillIsStationaryEachFrameAtItsLastPosition) {
    TouchDispatcher& d = dispatcherHearingAll();
    e.frame(1.0 / 60, pointers({{3, PointerPhase::Began, {10, 10}}, {4, PointerPhase::Began, {50, 50}}}));
    // Only finger 4 has an event in this frame. Finger 3 is reported all the same, as Stationary
    // at {10, 10}, and after the fingers that did have an event.
    e.frame(1.0 / 60, pointers({{4, PointerPhase::Moved, {60, 50}}}));
    EXPECT_EQ(d.touches().size(), 2u) << "every touch, each frame";
    // A cancelled finger is reported this one last time and then forgotten, so the empty frame
    // that follows yields finger 3 alone.
    e.frame(1.0 / 60, pointers({{4, PointerPhase::Cancelled, {60, 50}}}));
    e.frame(1.0 / 60);
    EXPECT_EQ(heard, (std::vector<Heard>{
                         {PointerPhase::Began, 3, {10, 10}},
                         {PointerPhase::Began, 4, {50, 50}},
                         {PointerPhase::Moved, 4, {60, 50}},
                         {PointerPhase::Stationary, 3, {10, 10}},
                         {PointerPhase::Cancelled, 4, {60, 50}},
                         {PointerPhase::Stationary, 3, {10, 10}},
                         {PointerPhase::Stationary, 3, {10, 10}},
                     }));
}

TEST_F(TouchDispatcherTest, TheMouseIsAFingerOnlyWhileSimulated) {
    TouchDispatcher& d = dispatcherHearingAll();
    const int mouse = TouchDispatcher::kMousePointerId;
    e.frame(1.0 / 60, pointers({{mouse, PointerPhase::Began, {5, 5}}}));
    EXPECT_TRUE(heard.empty());
    d.simulateMouse = true;
    e.frame(1.0 / 60, pointers({{mouse, PointerPhase::Began, {5, 5}}}));
    e.frame(1.0 / 60);
    EXPECT_EQ(heard, (std::vector<Heard>{{PointerPhase::Began, mouse, {5, 5}},
                                         {PointerPhase::Stationary, mouse, {5, 5}}}));
    d.simulateMouse = false; // a mouse held down stops counting at once
    e.frame(1.0 / 60);
    EXPECT_EQ(heard.size(), 2u);
}

// Subscribes to moves in its start and writes what it hears, as the camera rig does.
class TestTouchListener : public Component {
public:
    std::vector<Vec2> moves;
    void onStart() override {
        TouchDispatcher::instance(world()).subscribeMoved([this](int, Vec2 at) { moves.push_back(at); },
                                                          this);
    }
};
ENGINE_COMPONENT(TestTouchListener) {}
void registerListener(ComponentRegistry& r) {
    ENGINE_REGISTER(r, TestTouchListener);
}

TEST_F(TouchDispatcherTest, SubscriptionsEndWithUnsubscribeOrWithTheirOwner) {
    std::vector<Vec2> all;
    TouchDispatcher& d = TouchDispatcher::instance(e.world());
    // No owner is given, so this subscription lasts until it is ended through its id.
    int id = d.subscribeMoved([&all](int, Vec2 at) { all.push_back(at); });
    SceneObject& rig = e.world().createObject("Rig");
    auto& listener = rig.addComponent<TestTouchListener>();
    e.frame(1.0 / 60);
    EXPECT_EQ(d.subscriberCount(), 2u);

    e.frame(1.0 / 60, pointers({{1, PointerPhase::Moved, {1, 1}}}));
    EXPECT_EQ(listener.moves.size(), 1u);
    EXPECT_EQ(all.size(), 1u);

    d.unsubscribe(id);
    e.world().destroy(rig);
    e.frame(1.0 / 60); // the rig goes at the end of this frame
    // The rig and its listener are gone by now, so only the dispatcher's count is checked, not the
    // listener's moves.
    e.frame(1.0 / 60, pointers({{1, PointerPhase::Moved, {2, 2}}}));
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(d.subscriberCount(), 0u) << "the gone owner's subscription is dropped, not called";
}

TEST_F(TouchDispatcherTest, HandlersMaySubscribeAndUnsubscribeWhileTouchesAreReported) {
    TouchDispatcher& d = TouchDispatcher::instance(e.world());
    e.frame(1.0 / 60);
    int calls = 0, later = 0;
    int self = 0;
    // The handler reads self by reference, since the id exists only once subscribeMoved has
    // returned. Touch 1 makes calls 1, removes this handler and adds the second; touch 2 then
    // reaches only the second. Had the new handler also heard touch 1, later would be 2.
    self = d.subscribeMoved([&](int, Vec2) {
        ++calls;
        d.unsubscribe(self);
        d.subscribeMoved([&later](int, Vec2) { ++later; });
    });
    e.frame(1.0 / 60, pointers({{1, PointerPhase::Moved, {1, 1}}, {2, PointerPhase::Moved, {2, 2}}}));
    EXPECT_EQ(calls, 1) << "unsubscribed itself after the first touch";
    EXPECT_EQ(later, 1) << "the new one hears from the next touch on";
}

} // namespace
