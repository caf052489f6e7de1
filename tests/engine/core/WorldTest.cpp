#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tag.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiButton.h"
#include "tests/engine/TestComponents.h"

using namespace engine;
using namespace enginetest;
using Lines = std::vector<std::string>;

namespace {

class WorldTest : public ::testing::Test {
protected:
    Engine e{testConfig()};
    // Refers into the engine above, so it has to be declared after it.
    World& w = e.world();

    void SetUp() override { journal().clear(); }
    // Actions often capture locals of the test body by reference, and those are gone by now. They
    // are dropped while the engine still exists, before its own teardown could reach them.
    void TearDown() override { dropActions(w); }

    // On an active object onCreate and onEnable run inside addComponent, before the label is set.
    // Those two lines therefore carry the object's name, as do later ones when the label stays
    // empty.
    TestRecorder& recorder(SceneObject& o, std::string label = {}) {
        auto& r = o.addComponent<TestRecorder>();
        r.label = std::move(label);
        return r;
    }
    // An object with one recorder named after it.
    SceneObject& recorded(std::string name, Transform* parent = nullptr) {
        SceneObject& o = w.createObject(std::move(name), parent);
        recorder(o);
        return o;
    }
    // Runs `action` once, the first time `who` reaches `hook` after arming.
    static void once(TestRecorder& who, std::string hook, std::function<void()> action) {
        // The flag lives in the closure itself, hence mutable. It is set before the action runs,
        // so the action cannot be entered a second time through a hook it causes.
        who.action = [hook, action, done = false](TestRecorder&, std::string_view h) mutable {
            if (done || h != hook) return;
            done = true;
            action();
        };
    }
};

// Builds a call that a button event can hold: when fired, it makes the target's recorder journal
// the given text. TestRecorder must be registered with the target's engine, as the type found is
// used straight away.
BoundCall noteCall(SceneObject& target, const char* what) {
    const ComponentType* type = target.world().engine().components().find<TestRecorder>();
    return BoundCall{target.ref(), type, type->op("note"), std::string(what)};
}

} // namespace

// ---- Frame order and lifecycle ----------------------------------------------------------

TEST_F(WorldTest, OneFrameRunsItsPhasesInOrder) {
    SceneObject& a = recorded("A");
    auto& rec = *a.getComponent<TestRecorder>();
    SceneObject& b = w.createObject("Button");
    auto& button = b.addComponent<UiButton>();
    button.onPointerDown.bound.push_back(noteCall(a, "down"));
    button.onPointerUp.bound.push_back(noteCall(a, "up"));
    button.onClick.bound.push_back(noteCall(a, "click"));
    rec.callLater("ping", 0);
    rec.startRoutine("Blink");
    w.destroy(a);
    e.queueUiPress(&b, true);
    e.queueUiPress(&b, false);
    EXPECT_EQ(takeJournal(), (Lines{"A:onCreate", "A:onEnable", "A:blink"}));

    FrameInput in;
    in.pointers = {{0, PointerPhase::Began, {10, 10}}, {0, PointerPhase::Ended, {10, 10}}};
    e.frame(0.05, in); // 2.5 physics steps due: two now
    EXPECT_EQ(takeJournal(),
              (Lines{"A:onStart", "A:physics", "A:physics", "A:down", "A:up", "A:click", "A:onFrame",
                     "A:ping", "A:blink", "A:onLateFrame", "A:gui:layout", "A:gui:input", "A:gui:input",
                     "A:gui:repaint", "A:onDisable", "A:onDestroy"}));
}

TEST_F(WorldTest, PhysicsTicksFollowGameTime) {
    struct Case {
        float scale;
        double dt;
        std::vector<int> ticks; // per frame
    };
    // Half speed takes half the steps of the same frames; a stalled frame counts as the longest frame.
    const Case cases[] = {
        {1, 0.05, {2, 3, 2, 3}}, {0.5f, 0.05, {1, 1, 1, 2}},     {0, 0.05, {0, 0, 0, 0}},
        {1, 0.02, {1, 1, 1}},    {2, 0.015625, {1, 2, 1, 2, 1}}, {1, 0.5, {5, 5}},
    };
    for (const Case& c : cases) {
        Engine eng(testConfig());
        eng.world().createObject("P").addComponent<TestRecorder>();
        eng.clock().setScale(c.scale);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            journal().clear();
            eng.frame(c.dt);
            got.push_back(int(only(journal(), {"physics"}).size()));
        }
        EXPECT_EQ(got, c.ticks) << "scale " << c.scale << ", dt " << c.dt;
    }
}

TEST_F(WorldTest, GuiRunsLayoutThenOnePassPerPointerEventThenRepaint) {
    recorded("G");
    e.frame(0.02);
    for (int events : {0, 1, 3}) {
        FrameInput in;
        for (int i = 0; i < events; ++i) in.pointers.push_back({i, PointerPhase::Began, {float(i), 0}});
        journal().clear();
        e.frame(0.02, in);
        Lines expected{"G:gui:layout"};
        expected.insert(expected.end(), std::size_t(events), "G:gui:input");
        expected.push_back("G:gui:repaint");
        EXPECT_EQ(only(journal(), {"gui:layout", "gui:input", "gui:repaint"}), expected)
            << events << " events";
    }
}

TEST_F(WorldTest, InactiveObjectGetsNoCallsAtAll) {
    SceneObject& o = w.createObject("Off");
    // Switched off before the recorder is added, since adding one to an active object would run
    // onCreate immediately.
    o.setActive(false);
    recorder(o);
    recorded("OffChild", &o.transform()); // active itself, under an inactive parent
    for (int i = 0; i < 3; ++i) e.frame(0.02);
    // An object that was not active at any time has had no onCreate, so it gets no onDestroy
    // either.
    w.destroy(o);
    e.frame(0.02);
    EXPECT_EQ(takeJournal(), Lines{});
}

TEST_F(WorldTest, ActivatingLaterCreatesEnablesAndStartsBeforeTheFirstTick) {
    SceneObject& o = w.createObject("Late");
    o.setActive(false);
    recorder(o);
    e.frame(0.02);
    EXPECT_EQ(takeJournal(), Lines{});
    // Creation and enabling happen inside setActive itself, while onStart waits for the next frame
    // and comes ahead of its physics.
    o.setActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"Late:onCreate", "Late:onEnable"}));
    e.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"Late:onStart", "Late:physics", "Late:onFrame", "Late:onLateFrame",
                                    "Late:gui:layout", "Late:gui:repaint"}));
}

TEST_F(WorldTest, AComponentDisabledBeforeItsStartStartsWhenEnabled) {
    SceneObject& o = recorded("Shy");
    auto& r = *o.getComponent<TestRecorder>();
    r.setEnabled(false);
    e.frame(0.02);
    e.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"Shy:onCreate", "Shy:onEnable", "Shy:onDisable"}));
    r.setEnabled(true);
    e.frame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"Shy:onEnable", "Shy:onStart", "Shy:physics", "Shy:onFrame",
                                    "Shy:onLateFrame", "Shy:gui:layout", "Shy:gui:repaint"}));
}

TEST_F(WorldTest, DisablingStopsEverythingAndEnablingResumesWithoutAnotherStart) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& parent, SceneObject& child, bool on)> toggle;
    };
    const Case cases[] = {
        {"the component",
         [](SceneObject&, SceneObject& c, bool on) { c.getComponent<TestRecorder>()->setEnabled(on); }},
        {"its object", [](SceneObject&, SceneObject& c, bool on) { c.setActive(on); }},
        {"its parent", [](SceneObject& p, SceneObject&, bool on) { p.setActive(on); }},
    };
    for (const Case& c : cases) {
        SceneObject& parent = w.createObject("Parent");
        SceneObject& child = recorded("Child", &parent.transform());
        e.frame(0.02);
        journal().clear();
        c.toggle(parent, child, false);
        EXPECT_EQ(takeJournal(), Lines{"Child:onDisable"}) << c.what;
        e.frame(0.02);
        e.frame(0.02);
        EXPECT_EQ(takeJournal(), Lines{}) << c.what;
        c.toggle(parent, child, true);
        EXPECT_EQ(takeJournal(), Lines{"Child:onEnable"}) << c.what;
        e.frame(0.02);
        EXPECT_EQ(takeJournal(), (Lines{"Child:physics", "Child:onFrame", "Child:onLateFrame",
                                        "Child:gui:layout", "Child:gui:repaint"}))
            << c.what;
        w.destroyImmediate(parent);
        journal().clear();
    }
}

TEST_F(WorldTest, ActivationRunsDownTheHierarchyParentsFirstAndSparesInactiveChildren) {
    SceneObject& p = recorded("P");
    SceneObject& c = recorded("C", &p.transform());
    SceneObject& off = w.createObject("Off", &c.transform());
    off.setActive(false);
    recorder(off);
    e.frame(0.02);
    journal().clear();

    // Switching off the parent reaches C without touching C's own flag. That flag is what lets C
    // come back together with P.
    p.setActive(false);
    EXPECT_EQ(takeJournal(), (Lines{"P:onDisable", "C:onDisable"}));
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(c.activeSelf());
    p.setActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"P:onEnable", "C:onEnable"}));

    // Off was passed over while P was toggled, so this is its first activation and it begins with
    // onCreate.
    off.setActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"Off:onCreate", "Off:onEnable"}));
    e.frame(0.02);
    EXPECT_EQ(only(takeJournal(), {"onStart"}), Lines{"Off:onStart"});
}

TEST_F(WorldTest, ComponentAddedDuringATickStartsNextFrame) {
    SceneObject& a = recorded("A");
    recorded("Z"); // ticks after A: the new component must not tick in its pass either
    e.frame(0.02);
    journal().clear();
    once(*a.getComponent<TestRecorder>(), "onFrame", [&] { recorder(a, "New"); });

    e.frame(0.02);
    // The new one is labelled after its first hooks ran: its onCreate and onEnable read "A".
    EXPECT_EQ(
        without(takeJournal(), {"physics", "gui:layout", "gui:repaint"}),
        (Lines{"A:onFrame", "A:onCreate", "A:onEnable", "Z:onFrame", "A:onLateFrame", "Z:onLateFrame"}));
    e.frame(0.02);
    Lines next = takeJournal();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front(), "New:onStart");
    EXPECT_EQ(only(next, {"onFrame"}), (Lines{"A:onFrame", "Z:onFrame", "New:onFrame"}));
}

// ---- Destruction ------------------------------------------------------------------------

TEST_F(WorldTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    SceneObject& a = recorded("A");
    SceneObject& b = recorded("B");
    b.setTag("Enemy");
    ObjectRef ref = &b;
    e.frame(0.02);
    journal().clear();
    bool existsLate = false, foundLate = false;
    auto& ra = *a.getComponent<TestRecorder>();
    once(ra, "onFrame", [&] { w.destroy(b); });
    ra.action = [&, first = ra.action](TestRecorder& r, std::string_view h) {
        first(r, h);
        if (h == "onLateFrame") {
            existsLate = ref.exists();
            foundLate = w.findWithTag("Enemy") == &b;
        }
    };

    e.frame(0.02);
    EXPECT_TRUE(existsLate);
    EXPECT_TRUE(foundLate);
    EXPECT_FALSE(ref.exists());
    EXPECT_EQ(w.findWithTag("Enemy"), nullptr);
    Lines lines = takeJournal();
    // B still ran the whole frame, and was torn down after the last GUI pass.
    EXPECT_EQ(only(lines, {"onFrame", "onLateFrame"}),
              (Lines{"A:onFrame", "B:onFrame", "A:onLateFrame", "B:onLateFrame"}));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"B:onDisable", "B:onDestroy"}));
}

// Three objects with two components each run in the order E, A, L, and A's first component
// destroys one of them in the middle of a pass. What still runs is whatever comes next and does
// not belong to the target. When A destroys itself, A1 has already run, A2 is skipped and L
// follows as usual.
TEST_F(WorldTest, DestroyImmediateMidPassSkipsTheRestOfThatObject) {
    const char* hooks[] = {"physics", "onFrame", "onLateFrame", "gui:layout"};
    struct Case {
        const char* target;
        Lines ran; // in the pass, after the destruction
    };
    const Case cases[] = {
        {"L", {"E1", "E2", "A1", "A2"}},             // an object that comes later in the pass
        {"E", {"E1", "E2", "A1", "A2", "L1", "L2"}}, // one that already had its turn
        {"A", {"E1", "E2", "A1", "L1", "L2"}},       // itself: its second component is skipped
    };
    for (const char* hook : hooks)
        for (const Case& c : cases) {
            // Every pairing of hook and target gets its own engine, so earlier destructions leave
            // no trace in later runs.
            Engine eng(testConfig());
            World& world = eng.world();
            auto make = [&](const char* name) -> SceneObject& {
                SceneObject& o = world.createObject(name);
                o.addComponent<TestRecorder>().label = std::string(name) + "1";
                o.addComponent<TestRecorder>().label = std::string(name) + "2";
                return o;
            };
            SceneObject& early = make("E");
            SceneObject& actor = make("A");
            SceneObject& late = make("L");
            SceneObject& target = c.target[0] == 'E' ? early : c.target[0] == 'A' ? actor : late;
            ObjectRef ref = &target;
            // Runs the starts first. Frames of 0.02 s then hold one physics step, so each hook
            // under test comes once per component.
            eng.frame(0.02);
            journal().clear();
            bool goneAtOnce = false;
            once(*actor.getComponent<TestRecorder>(), hook, [&] {
                world.destroyImmediate(target);
                // Read inside the hook, right after the call, to show that the handle is already
                // empty even when A is destroying itself.
                goneAtOnce = !ref.exists();
            });

            eng.frame(0.02);
            std::string where = std::string(hook) + ", destroying " + c.target;
            EXPECT_TRUE(goneAtOnce) << where;
            Lines lines = takeJournal();
            Lines ran;
            // Cuts the line at its first colon, so "E1:gui:layout" gives "E1" although the hook's
            // name has a colon of its own.
            for (const std::string& l : only(lines, {hook})) ran.push_back(l.substr(0, l.find(':')));
            EXPECT_EQ(ran, c.ran) << where;
            std::string t = c.target;
            EXPECT_EQ(only(lines, {"onDestroy"}), (Lines{t + "1:onDestroy", t + "2:onDestroy"})) << where;

            eng.frame(0.02);
            // Labels begin with the object's letter, so a line starting with the target's letter
            // would mean that it was still being called.
            for (const std::string& l : takeJournal()) EXPECT_NE(l.substr(0, 1), t) << where << ": " << l;
            // TearDown drops the actions of the fixture's world alone, and this action refers to
            // locals that end with the loop body.
            dropActions(world);
        }
}

TEST_F(WorldTest, TimedDestroyCountsGameTime) {
    struct Case {
        float scale;
        double dt;
        float delay;
        int frame; // in which it is gone; 0: never
    };
    const Case cases[] = {
        {1, 0.25, 0.5f, 2},       {1, 0.25, 0.6f, 3}, {0.5f, 0.25, 0.5f, 4},
        {1, 1.0 / 64, 0.25f, 16}, {0, 0.25, 0.5f, 0},
    };
    for (const Case& c : cases) {
        Engine eng(testConfig());
        eng.clock().setMaxFrameTime(1); // frames of 0.25 s are not stalls here
        SceneObject& o = eng.world().createObject("Doomed");
        ObjectRef ref = &o;
        eng.clock().setScale(c.scale);
        eng.world().destroy(o, c.delay);
        int goneAt = 0;
        for (int f = 1; f <= 40 && !goneAt; ++f) {
            eng.frame(c.dt);
            if (!ref.exists()) goneAt = f;
        }
        EXPECT_EQ(goneAt, c.frame) << "scale " << c.scale << ", dt " << c.dt << ", delay " << c.delay;
    }
}

TEST_F(WorldTest, ATimedDestroyDoesNotReachANewObjectInTheOldSlot) {
    SceneObject& old = w.createObject("Old");
    const ObjectId oldId = old.id();
    // The timer is set first and its object is then destroyed early, leaving the timer without its
    // target.
    w.destroy(old, 0.05f);
    w.destroyImmediate(old);
    SceneObject& heir = w.createObject("Heir");
    // The test has a point only if the new object really takes the old slot. The frames that
    // follow cover about 0.2 s, well past the delay of 0.05.
    ASSERT_EQ(heir.id().index, oldId.index);
    ObjectRef ref = &heir;
    for (int i = 0; i < 10; ++i) e.frame(0.02);
    EXPECT_TRUE(ref.exists());
}

TEST_F(WorldTest, DestroyingAParentDestroysItsChildren) {
    for (bool immediate : {false, true}) {
        SceneObject& p = recorded("P");
        SceneObject& c = recorded("C", &p.transform());
        SceneObject& g = recorded("G", &c.transform());
        SceneObject& keep = recorded("Keep");
        std::vector<ObjectRef> refs{&p, &c, &g};
        e.frame(0.02);
        journal().clear();
        immediate ? w.destroyImmediate(p) : w.destroy(p);
        e.frame(0.02);
        for (const ObjectRef& r : refs)
            EXPECT_FALSE(r.exists()) << (immediate ? "immediate" : "end of frame");
        Lines destroyed = only(takeJournal(), {"onDestroy"});
        std::sort(destroyed.begin(), destroyed.end());
        EXPECT_EQ(destroyed, (Lines{"C:onDestroy", "G:onDestroy", "P:onDestroy"}));
        EXPECT_EQ(w.objectCount(), 1u);
        w.destroyImmediate(keep);
    }
}

TEST_F(WorldTest, DestroyingAChildLeavesItsParent) {
    SceneObject& p = recorded("P");
    SceneObject& c = recorded("C", &p.transform());
    w.destroyImmediate(c);
    // The parent's child list is already up to date before a frame has run.
    EXPECT_EQ(p.transform().childCount(), 0u);
    e.frame(0.02);
    EXPECT_TRUE(p.ref().exists());
    EXPECT_EQ(w.objectCount(), 1u);
}

// ---- Handles ----------------------------------------------------------------------------

TEST_F(WorldTest, HandlesReadEmptyOnceTheirObjectIsDestroyed) {
    for (bool immediate : {false, true}) {
        SceneObject& o = recorded("O");
        ObjectRef ref = &o;
        Ref<TestRecorder> comp = o.getComponent<TestRecorder>();
        TransformRef tr = &o.transform();
        ASSERT_TRUE(ref && comp && tr);
        immediate ? w.destroyImmediate(o) : w.destroy(o);
        // A deferred destruction leaves the handles readable until the frame is over, whereas an
        // immediate one empties them at once. After the frame both ways look alike.
        EXPECT_EQ(ref.exists(), !immediate);
        e.frame(0.02);
        EXPECT_EQ(ref.get(), nullptr);
        EXPECT_EQ(comp.get(), nullptr);
        EXPECT_EQ(tr.get(), nullptr);
        EXPECT_FALSE(ref || comp || tr);
    }
}

TEST_F(WorldTest, AReusedSlotDoesNotReviveAnOldHandle) {
    SceneObject& old = recorded("Old");
    ObjectRef oldRef = &old;
    Ref<TestRecorder> oldComp = old.getComponent<TestRecorder>();
    const ObjectId oldId = old.id();
    w.destroyImmediate(old);
    e.frame(0.02);

    std::vector<ObjectRef> fresh;
    bool slotReused = false;
    // Creates plenty of objects so that the old slot is likely to come up among them. The old
    // handle, the old component reference and the raw id must stay empty even though the index is
    // in use again.
    for (int i = 0; i < 64; ++i) {
        SceneObject& o = recorded("New" + std::to_string(i));
        slotReused = slotReused || o.id().index == oldId.index;
        fresh.push_back(&o);
    }
    EXPECT_TRUE(slotReused); // otherwise this test proves nothing
    EXPECT_FALSE(oldRef.exists());
    EXPECT_FALSE(oldComp.exists());
    EXPECT_EQ(w.resolve(oldId), nullptr);
    // The new handles must each lead to their own object, so reuse has not mixed up the slots.
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(fresh[i].exists());
        EXPECT_EQ(fresh[i]->name(), "New" + std::to_string(i));
    }
}

// ---- Messages ---------------------------------------------------------------------------

TEST_F(WorldTest, MessagesReachEveryReceiverOfThatObjectOnly) {
    SceneObject& parent = w.createObject("Parent");
    SceneObject& o = w.createObject("O", &parent.transform());
    SceneObject& child = w.createObject("Child", &o.transform());
    auto& f = o.addComponent<TestFloatTaker>();
    auto& i = o.addComponent<TestIntTaker>();
    auto& n = o.addComponent<TestPlainTaker>();
    o.addComponent<TestRecorder>(); // no such operation: not a receiver
    auto& parentTaker = parent.addComponent<TestFloatTaker>();
    auto& childTaker = child.addComponent<TestFloatTaker>();

    // The result counts the components that took the message. The recorder on O has no such
    // operation and is left out, and the takers on the parent and the child stay untouched.
    EXPECT_EQ(o.sendMessage("Damage", 5), 3);
    EXPECT_EQ(f.got, std::vector<float>{5.0f}); // an integer reaches a float handler
    EXPECT_EQ(i.got, std::vector<int>{5});
    EXPECT_EQ(n.got, 1);
    EXPECT_TRUE(parentTaker.got.empty());
    EXPECT_TRUE(childTaker.got.empty());

    // A fractional value still counts three receivers, so the integer and the plain taker accept
    // it too.
    EXPECT_EQ(o.sendMessage("Damage", 2.5), 3);
    EXPECT_EQ(f.got.back(), 2.5f);
    EXPECT_EQ(o.sendMessage("NoSuchMessage", 1), 0);
    // The child does hold a taker, but not for this message, so nothing receives it.
    EXPECT_EQ(child.sendMessage("Heal"), 0);
}

// ---- Lookups ----------------------------------------------------------------------------

TEST_F(WorldTest, LookupsSeeActiveObjectsInCreationOrder) {
    SceneObject& a = w.createObject("A");
    SceneObject& hidden = w.createObject("Hidden");
    SceneObject& box = w.createObject("Box");
    SceneObject& inBox = w.createObject("InBox", &box.transform());
    SceneObject& b = w.createObject("B");
    for (SceneObject* o : {&a, &hidden, &inBox, &b}) {
        o->setTag("Enemy");
        o->addComponent<TestPlainTaker>();
    }
    hidden.setActive(false);
    box.setActive(false);

    EXPECT_EQ(w.findWithTag("Enemy"), &a);
    EXPECT_EQ(w.findAllWithTag("Enemy"), (std::vector<SceneObject*>{&a, &b}));
    EXPECT_EQ(w.findByName("Hidden"), nullptr);
    EXPECT_EQ(w.findByName("InBox"), nullptr);
    EXPECT_EQ(w.findByName("B"), &b);
    EXPECT_EQ(w.findComponent<TestPlainTaker>(), a.getComponent<TestPlainTaker>());
    std::vector<TestPlainTaker*> all;
    w.findComponents(all);
    EXPECT_EQ(all, (std::vector<TestPlainTaker*>{a.getComponent<TestPlainTaker>(),
                                                 b.getComponent<TestPlainTaker>()}));

    // A new object takes the first one's slot but comes last in creation order.
    w.destroyImmediate(a);
    SceneObject& c = w.createObject("C");
    c.setTag("Enemy");
    EXPECT_EQ(w.findWithTag("Enemy"), &b);
    EXPECT_EQ(w.findAllWithTag("Enemy"), (std::vector<SceneObject*>{&b, &c}));
    std::vector<SceneObject*> reused{&hidden};
    w.findAllWithTag(Tag::id("Enemy"), reused);
    EXPECT_EQ(reused, (std::vector<SceneObject*>{&b, &c}));

    box.setActive(true);
    EXPECT_EQ(w.findByName("InBox"), &inBox);
    EXPECT_EQ(w.findWithTag("NoSuchTag"), nullptr);
}

TEST_F(WorldTest, TagLookupsFollowRetaggingAndKeepCreationOrder) {
    SceneObject& a = w.createObject("A");
    SceneObject& b = w.createObject("B");
    SceneObject& c = w.createObject("C");
    c.setTag("Enemy");
    a.setTag("Enemy"); // tagged later, found first: it was made first
    EXPECT_EQ(w.findAllWithTag("Enemy"), (std::vector<SceneObject*>{&a, &c}));
    EXPECT_EQ(w.findWithTag("Untagged"), &b);

    a.setTag("Friend");
    b.setTag("Enemy");
    EXPECT_EQ(w.findAllWithTag("Enemy"), (std::vector<SceneObject*>{&b, &c}));
    EXPECT_EQ(w.findAllWithTag("Friend"), (std::vector<SceneObject*>{&a}));
    EXPECT_EQ(w.findWithTag("Untagged"), nullptr);

    w.destroy(c);
    EXPECT_EQ(w.findAllWithTag("Enemy"), (std::vector<SceneObject*>{&b, &c})) << "until the end of the frame";
    e.frame(1.0 / 60);
    SceneObject& d = w.createObject("D"); // in c's slot
    d.setTag("Enemy");
    EXPECT_EQ(w.findAllWithTag("Enemy"), (std::vector<SceneObject*>{&b, &d}));
    b.setTag("Untagged");
    EXPECT_EQ(w.findWithTag("Enemy"), &d);
    EXPECT_EQ(w.findWithTag("Untagged"), &b);
}

TEST_F(WorldTest, FindByPathWalksFromATopLevelObject) {
    SceneObject& ui = w.createObject("UI");
    SceneObject& panel = w.createObject("Panel", &ui.transform());
    SceneObject& play = w.createObject("Play", &panel.transform());
    // Made last, so a lookup of "Play" that also searched below the top level would come upon the
    // one in the panel first.
    SceneObject& loose = w.createObject("Play"); // same name at the top: a path names only one
    EXPECT_EQ(w.findByPath("UI/Panel/Play"), &play);
    EXPECT_EQ(w.findByPath("UI/Panel"), &panel);
    EXPECT_EQ(w.findByPath("Play"), &loose);
    EXPECT_EQ(w.findByPath("Panel/Play"), nullptr); // not from the top
    EXPECT_EQ(w.findByPath("UI/Nope/Play"), nullptr);
    EXPECT_EQ(w.findByPath("Nope"), nullptr);
}

// Siblings that share a name are told apart by their place among them, in the path a dump
// writes and in the path a click names; "Name" alone is the first.
TEST_F(WorldTest, SiblingsSharingANameAreAddressedByIndex) {
    SceneObject& ui = w.createObject("UI");
    SceneObject& panel = w.createObject("Panel", &ui.transform());
    SceneObject& a = w.createObject("Play", &panel.transform());
    SceneObject& other = w.createObject("Other", &panel.transform());
    SceneObject& b = w.createObject("Play", &panel.transform());
    SceneObject& c = w.createObject("Play", &panel.transform());
    SceneObject& top0 = w.createObject("TargetBunker");
    SceneObject& top1 = w.createObject("TargetBunker");
    SceneObject& inner = w.createObject("Hatch", &top1.transform());
    SceneObject& odd = w.createObject("Odd[x]");

    EXPECT_EQ(w.pathOf(a), "UI/Panel/Play[0]");
    EXPECT_EQ(w.pathOf(b), "UI/Panel/Play[1]");
    EXPECT_EQ(w.pathOf(c), "UI/Panel/Play[2]");
    EXPECT_EQ(w.pathOf(other), "UI/Panel/Other");
    EXPECT_EQ(w.pathOf(inner), "TargetBunker[1]/Hatch");
    EXPECT_EQ(w.pathOf(odd), "Odd[x]");
    for (SceneObject* o : {&ui, &panel, &a, &other, &b, &c, &top0, &top1, &inner, &odd})
        EXPECT_EQ(w.findByPath(w.pathOf(*o)), o) << w.pathOf(*o);
    EXPECT_EQ(w.findByPath("UI/Panel/Play"), &a);
    EXPECT_EQ(w.findByPath("TargetBunker"), &top0);
    EXPECT_EQ(w.findByPath("UI[0]/Panel[0]/Other[0]"), &other);
    for (const char* none : {"UI/Panel/Play[3]", "TargetBunker[2]", "TargetBunker[0]/Hatch",
                             "UI/Panel/Play[-1]", "UI/Panel/Play[]", "UI/Panel/[1]"})
        EXPECT_EQ(w.findByPath(none), nullptr) << none;

    // A removed sibling is not counted: the others close up.
    w.destroyImmediate(a);
    EXPECT_EQ(w.pathOf(b), "UI/Panel/Play[0]");
    EXPECT_EQ(w.findByPath("UI/Panel/Play[1]"), &c);
    w.destroyImmediate(top0);
    EXPECT_EQ(w.pathOf(inner), "TargetBunker/Hatch");
}

// Paths name objects as scene data does, so an inactive one is still found (a hidden dialog
// can be addressed); a destroyed one is not.
TEST_F(WorldTest, FindByPathIncludesInactiveObjects) {
    SceneObject& ui = w.createObject("UI");
    SceneObject& panel = w.createObject("Panel", &ui.transform());
    SceneObject& play = w.createObject("Play", &panel.transform());
    // Covers both cases: Panel is inactive itself and Play is inactive through it. A lookup by
    // name would skip them.
    panel.setActive(false);
    EXPECT_EQ(w.findByPath("UI/Panel"), &panel);
    EXPECT_EQ(w.findByPath("UI/Panel/Play"), &play);
    EXPECT_EQ(w.findByPath("UI/Nope"), nullptr);
    ui.setActive(false);
    EXPECT_EQ(w.findByPath("UI"), &ui);
    w.destroyImmediate(panel);
    EXPECT_EQ(w.findByPath("UI/Panel"), nullptr);
}

// The tree is visited as Root, First, Off, Deep, Second. A match on the root itself wins over
// those below, and siblings come in the order they were added.
TEST_F(WorldTest, GetComponentInChildrenSearchesSelfThenDepthFirst) {
    SceneObject& root = w.createObject("Root");
    SceneObject& first = w.createObject("First", &root.transform());
    SceneObject& off = w.createObject("Off", &first.transform());
    SceneObject& deep = w.createObject("Deep", &first.transform());
    SceneObject& second = w.createObject("Second", &root.transform());
    off.setActive(false);
    auto& offTaker = off.addComponent<TestPlainTaker>();
    auto& deepTaker = deep.addComponent<TestPlainTaker>();
    second.addComponent<TestPlainTaker>();

    EXPECT_EQ(root.getComponentInChildren<TestPlainTaker>(), &deepTaker); // depth first, inactive skipped
    // The flag lets inactive objects take part, and Off comes before Deep under the same parent.
    EXPECT_EQ(root.getComponentInChildren<TestPlainTaker>(true), &offTaker);
    std::vector<TestPlainTaker*> all;
    root.getComponentsInChildren(all);
    // Deep and Second; Off is left out here as well, since the flag was not passed.
    EXPECT_EQ(all.size(), 2u);
    auto& own = root.addComponent<TestPlainTaker>();
    EXPECT_EQ(root.getComponentInChildren<TestPlainTaker>(), &own);
    EXPECT_EQ(second.getComponentInChildren<TestFloatTaker>(), nullptr);
    // Switching off the root makes everything below it inactive too, so the search comes back
    // empty although the components are still there.
    root.setActive(false);
    EXPECT_EQ(root.getComponentInChildren<TestPlainTaker>(), nullptr);
}
