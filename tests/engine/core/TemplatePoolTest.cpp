// Template pools: a copy made in play reuses one given back earlier, and must be a new copy in
// every way the game can see: fields, private state, hooks, handles.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/TestComponents.h"

using namespace engine;
using namespace enginetest;
using Lines = std::vector<std::string>;

namespace {

void write(std::ostream& out, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null:
        out << "null";
        break;
    case Value::Kind::Bool:
        out << (v.asBool() ? "true" : "false");
        break;
    case Value::Kind::Int:
    case Value::Kind::Float:
        out << v.asNumber();
        break;
    case Value::Kind::String:
        out << '"' << v.asString() << '"';
        break;
    case Value::Kind::Array:
        out << '[';
        for (const Value& x : v.items()) write(out << ' ', x);
        out << " ]";
        break;
    case Value::Kind::Object:
        out << '{';
        for (const auto& [k, x] : v.members()) write(out << ' ' << k << ':', x);
        out << " }";
        break;
    }
}

// References read as paths from the copy's root, so two copies compare equal when each
// points into itself the same way.
class WithinCopy final : public DumpContext {
public:
    explicit WithinCopy(const SceneObject& root) : root_(root) {}
    std::string pathOf(const SceneObject& o) const override {
        std::string path;
        for (const SceneObject* p = &o; p != &root_; p = &p->transform().parent()->object()) {
            if (!p->transform().parent()) return "outside:" + o.name();
            path = "/" + p->name() + path;
        }
        return "." + path;
    }

private:
    const SceneObject& root_;
};

// Everything the game can read of a copy, its private test state included.
std::string describe(const SceneObject& root) {
    std::ostringstream out;
    const WithinCopy within(root);
    auto walk = [&](auto&& self, const SceneObject& o) -> void {
        const Transform& t = o.transform();
        out << within.pathOf(o) << " tag " << o.tag() << " active " << o.activeSelf() << " at "
            << t.localPosition().x << ',' << t.localPosition().y << ',' << t.localPosition().z << " turn "
            << t.localRotation().y << ',' << t.localRotation().w << " scale " << t.localScale().x << '\n';
        for (const auto& c : o.components()) {
            out << "  " << c->type().name << " enabled " << c->enabled() << '\n';
            for (const auto& f : c->type().fields)
                write(out << "    " << f->name << ' ', f->write(*c, within)), out << '\n';
            if (auto* timer = dynamic_cast<const TestTimer*>(c.get()))
                out << "    stage " << timer->stage << " marks " << timer->marks.size() << '\n';
            if (auto* rec = dynamic_cast<const TestRecorder*>(c.get()))
                out << "    action " << bool(rec->action) << '\n';
        }
        for (const Transform* k : t.children()) self(self, k->object());
    };
    walk(walk, root);
    return out.str();
}

class TemplatePoolTest : public ::testing::Test {
protected:
    Engine e{testConfig()};
    World& w = e.world();
    TemplateRef pooled;

    void SetUp() override {
        ASSERT_EQ(e.scenes().loadBuildList(), "");
        ASSERT_EQ(e.scenes().loadNow("MainMenu"), "");
        ASSERT_EQ(e.scenes().templates().get("Pooled", pooled), "");
        e.frame(0.02);
        journal().clear();
    }
    void TearDown() override { dropActions(w); }

    SceneObject* spawn(Transform* parent = nullptr) {
        return w.instantiate(pooled, {3, 0, 1}, Quat::euler({0, 30, 0}), parent);
    }
    // Destroys it at the end of this frame; the next frame may take it again.
    void giveBack(SceneObject& o) {
        w.destroy(o);
        e.frame(0.02);
    }
    // Plays with every part of a copy the game can change.
    static void scribble(SceneObject& root, SceneObject& elsewhere) {
        root.setName("Renamed");
        root.setTag("Enemy");
        auto& f = *root.getComponent<TestFields>();
        f.speed = 99;
        f.count = -4;
        f.flag = true;
        f.text = "changed, and longer than the text the template gives, so the storage must grow";
        f.offset = {9, 9, 9};
        f.target = elsewhere.ref();
        f.anchor = nullptr;
        f.targets.push_back(elsewhere.ref());
        f.recorders.clear();
        f.prefab = {};
        f.sound = {"sounds/other.wav"};
        root.getComponent<TestRecorder>()->action = [](TestRecorder&, std::string_view) {};
        root.getComponent<TestTimer>()->startRoutine("Wait");
        SceneObject& barrel = root.transform().find("Barrel")->object();
        barrel.transform().setLocalPosition({5, 5, 5});
        barrel.transform().setLocalScale({2, 2, 2});
        barrel.getComponent<TestFields>()->setEnabled(true);
        barrel.getComponent<TestRecorder>()->setEnabled(false);
        barrel.transform().find("Tip")->object().setActive(true);
    }
};

TEST_F(TemplatePoolTest, AReusedCopyReadsAsANewOneInEveryField) {
    SceneObject* first = spawn();
    ASSERT_NE(first, nullptr);
    const std::string fresh = describe(*first);
    EXPECT_NE(fresh.find("target \"./Barrel\""), std::string::npos) << fresh;
    SceneObject& elsewhere = w.createObject("Elsewhere");
    scribble(*first, elsewhere);
    e.frame(0.02);
    ASSERT_NE(describe(*first), fresh);
    giveBack(*first);

    SceneObject* again = spawn();
    ASSERT_EQ(again, first) << "the copy given back is the one taken";
    EXPECT_EQ(describe(*again), fresh);
    // Its references lead into itself, not into the copy it was reset from.
    auto& f = *again->getComponent<TestFields>();
    SceneObject& barrel = again->transform().find("Barrel")->object();
    EXPECT_EQ(f.target.get(), &barrel);
    EXPECT_EQ(f.recorder.get(), barrel.getComponent<TestRecorder>());
    EXPECT_EQ(f.anchor.get(), barrel.transform().find("Tip"));
    EXPECT_EQ(f.targets.at(1).get(), again);
    EXPECT_EQ(barrel.getComponent<TestFields>()->target.get(), again) << "\".\" in a template is its root";
    EXPECT_EQ(w.findByName("Pooled"), again);
}

TEST_F(TemplatePoolTest, EachLifeHearsTheHooksOfANewCopyInTheSameOrder) {
    auto life = [&] {
        SceneObject* o = spawn();
        e.frame(0.02);
        e.frame(0.02);
        w.destroy(*o);
        e.frame(0.02);
        return only(takeJournal(), {"onCreate", "onEnable", "onStart", "onDisable", "onDestroy"});
    };
    const Lines first = life();
    EXPECT_EQ(first, (Lines{"Pooled:onCreate", "Pooled:onEnable", "Barrel:onCreate", "Barrel:onEnable",
                            "Pooled:onStart", "Barrel:onStart", "Barrel:onDisable", "Barrel:onDestroy",
                            "Pooled:onDisable", "Pooled:onDestroy"}));
    EXPECT_EQ(life(), first);
    EXPECT_EQ(life(), first);
    EXPECT_EQ(w.poolUse(pooled).made, 1u) << "one copy served every life";
}

TEST_F(TemplatePoolTest, HandlesToAnEarlierLifeReadAsGone) {
    SceneObject* o = spawn();
    SceneObject& barrel = o->transform().find("Barrel")->object();
    const ObjectRef root = o->ref(), child = barrel.ref();
    const Ref<TestRecorder> recorder = barrel.getComponent<TestRecorder>();
    const TransformRef where = &barrel.transform();
    giveBack(*o);
    EXPECT_FALSE(root.exists());
    EXPECT_FALSE(child.exists());

    SceneObject* again = spawn();
    ASSERT_EQ(again, o);
    EXPECT_FALSE(root.exists());
    EXPECT_FALSE(child.exists());
    EXPECT_EQ(recorder.get(), nullptr);
    EXPECT_EQ(where.get(), nullptr);
    EXPECT_NE(again->id(), root.id());
    EXPECT_TRUE(again->ref().exists());
    EXPECT_EQ(w.resolve(root.id()), nullptr);
}

// What a life set going (a routine asleep, delayed calls, particles in the air, a sound looping)
// ends with it: the next life, and the one built in the same storage two lives later, start with
// none of it.
TEST_F(TemplatePoolTest, NothingAnEarlierLifeSetGoingReachesALaterOne) {
    auto setGoing = [&](SceneObject& o) {
        auto& timer = *o.getComponent<TestTimer>();
        ASSERT_TRUE(timer.startRoutine("Wait"));
        timer.callLater("mark", 0.1f);
        timer.callRepeating("chain", 0.05f, 0.05f);
        auto& smoke = *o.transform().find("Barrel")->object().getComponent<ParticleEmitter>();
        smoke.emit(20);
        ASSERT_EQ(smoke.count(), 20);
        o.getComponent<AudioSource>()->play();
        ASSERT_EQ(e.audio().voiceCount(), 1u);
    };
    SceneObject* o = spawn();
    e.frame(0.02);
    setGoing(*o);
    giveBack(*o);
    for (int life = 2; life <= 3; ++life) {
        SCOPED_TRACE(life);
        SceneObject* again = spawn();
        ASSERT_EQ(again, o);
        auto& timer = *again->getComponent<TestTimer>();
        auto& smoke = *again->transform().find("Barrel")->object().getComponent<ParticleEmitter>();
        EXPECT_EQ(smoke.count(), 0);
        EXPECT_FALSE(again->getComponent<AudioSource>()->isPlaying());
        EXPECT_EQ(e.audio().voiceCount(), 0u);
        for (int i = 0; i < 60; ++i) e.frame(0.02); // past every due time of the first life
        EXPECT_EQ(timer.stage, 0);
        EXPECT_TRUE(timer.marks.empty());
        EXPECT_EQ(smoke.count(), 0);
        EXPECT_EQ(e.scheduler().runningRoutines(), 0u);
        EXPECT_EQ(e.scheduler().pendingCalls(), 0u);
        setGoing(*again);
        giveBack(*again);
    }
}

// The copy's kept world poses are from its last life: taken under a parent, at the local pose
// it had, it must read where it is now.
TEST_F(TemplatePoolTest, AReusedCopyTakenUnderAParentReadsItsNewWorldPose) {
    SceneObject* o = w.instantiate(pooled, {}, Quat{}, nullptr);
    ASSERT_NE(o, nullptr);
    SceneObject& barrel = o->transform().find("Barrel")->object();
    EXPECT_TRUE(o->transform().position().exactlyEquals({}));
    EXPECT_TRUE(barrel.transform().position().exactlyEquals({0, 0, 2}));
    giveBack(*o);

    Transform& holder = w.createObject("Holder").transform();
    holder.setLocalPosition({5, 0, 0});
    SceneObject* again = w.instantiate(pooled, {5, 0, 0}, Quat{}, &holder);
    ASSERT_EQ(again, o);
    EXPECT_TRUE(again->transform().position().exactlyEquals({5, 0, 0}));
    EXPECT_TRUE(barrel.transform().position().exactlyEquals({5, 0, 2}));
}

TEST_F(TemplatePoolTest, NothingGivenBackIsTakenInTheSameFrame) {
    SceneObject* o = spawn();
    e.frame(0.02);
    w.destroy(*o);
    SceneObject* meanwhile = spawn(); // the other is still there until the frame ends
    EXPECT_NE(meanwhile, o);
    EXPECT_TRUE(o->ref().exists());
    e.frame(0.02);
    EXPECT_EQ(spawn(), o);
}

TEST_F(TemplatePoolTest, ACopyPlayReshapedGoesLikeAnyObject) {
    struct Case {
        const char* what;
        void (*change)(SceneObject& root, World& w);
        bool reused;
    };
    const Case cases[] = {
        {"a part destroyed before the rest",
         [](SceneObject& r, World& w) { w.destroy(r.transform().find("Barrel")->object()); }, true},
        {"a child added", [](SceneObject& r, World& w) { w.createObject("Extra", &r.transform()); }, true},
        {"a part moved out", [](SceneObject& r, World&) { r.transform().find("Barrel")->setParent(nullptr); },
         false},
        {"a component added",
         [](SceneObject& r, World&) { r.transform().find("Barrel")->object().addComponent<TestTimer>(); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* o = spawn();
        const std::string fresh = describe(*o);
        c.change(*o, w);
        e.frame(0.02);
        const std::size_t made = w.poolUse(pooled).made;
        giveBack(*o);
        EXPECT_EQ(w.poolUse(pooled).made, c.reused ? made : made - 1) << "back in the pool, or out of it";
        SceneObject* again = spawn();
        EXPECT_EQ(describe(*again), fresh);
        giveBack(*again);
    }
    EXPECT_EQ(w.findByName("Extra"), nullptr) << "what play added under a copy goes with it";
    EXPECT_NE(w.findByName("Barrel"), nullptr) << "a part moved out lives on";
}

TEST_F(TemplatePoolTest, ALoadedSceneWarmsThePoolsOfTheTemplatesItNamesWithoutChangingIds) {
    // "Refs" names the template "Crate" in a field.
    ASSERT_EQ(e.scenes().loadNow("Refs"), "");
    TemplateRef crate;
    ASSERT_EQ(e.scenes().templates().get("Crate", crate), "");
    const World::PoolUse use = w.poolUse(crate);
    EXPECT_EQ(use.made, World::kPoolCopies);
    EXPECT_EQ(use.live, 0u);
    EXPECT_EQ(w.findByName("Crate"), nullptr) << "waiting copies are in no lookup";
    // Warming takes no id: the next object gets the one it would have had without.
    SceneObject& probe = w.createObject("Probe");
    const ObjectId was = probe.id();
    w.destroyImmediate(probe);
    const std::size_t count = w.objectCount();
    std::vector<SceneObject*> roots;
    for (SceneObject* o : w.objects())
        if (!o->destroyed() && !o->transform().parent()) roots.push_back(o);
    w.warmPools(roots, 2 * World::kPoolCopies);
    EXPECT_EQ(w.poolUse(crate).made, 2 * World::kPoolCopies);
    EXPECT_EQ(w.objectCount(), count);
    EXPECT_EQ(w.createObject("Probe").id(), (ObjectId{was.index, was.generation + 1}));

    SceneObject* made = w.instantiate(crate, {}, {});
    EXPECT_EQ(w.poolUse(crate).live, 1u);
    EXPECT_EQ(w.poolUse(crate).made, 2 * World::kPoolCopies) << "taken from the pool, none built";
    EXPECT_EQ(w.findByName("Crate"), made);
}

} // namespace
