#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/TestComponents.h"

using namespace engine;
using namespace enginetest;
using Lines = std::vector<std::string>;

namespace {

// Matches a whole journal line, unlike the prefix search below.
bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// With a prefix such as "Arena:" this answers whether that object ran any hook at all.
bool anyStartsWith(const Lines& lines, const std::string& prefix) {
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

// Every scene starts from MainMenu: Menu (with a child), and Music (kept across loads, with a child).
class SceneLoadTest : public ::testing::Test {
protected:
    // The order of declaration matters: the two references below are initialised from this engine,
    // so it has to come first.
    Engine e{testConfig()};
    World& w = e.world();
    SceneManager& scenes = e.scenes();

    // The journal outlives a single test, so it is cleared on entry. The second clear comes after
    // a whole frame, which keeps the menu's own start-up lines out of what a test reads.
    void SetUp() override {
        journal().clear();
        ASSERT_EQ(scenes.loadBuildList(), "");
        ASSERT_EQ(scenes.loadNow("MainMenu"), "");
        e.frame(0.02);
        journal().clear();
    }
    void TearDown() override { dropActions(w); }

    SceneObject& object(const char* path) {
        SceneObject* o = w.findByPath(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return *o;
    }
    template <class T> T& component(const char* path) {
        T* c = object(path).getComponent<T>();
        if (!c) ADD_FAILURE() << "no such component on " << path;
        return *c;
    }
    // Runs frames until `op` is done, at most `limit`; returns how many ran.
    int runUntilDone(const SceneLoad& op, int limit = 20) {
        int n = 0;
        while (!op.isDone() && n < limit) {
            e.frame(0.02);
            ++n;
        }
        return n;
    }
};

} // namespace

// ---- When loads take effect -------------------------------------------------------------

TEST_F(SceneLoadTest, PlainLoadTakesEffectAtTheStartOfTheNextFrame) {
    auto& menu = component<TestRecorder>("Menu");
    menu.action = [this](TestRecorder& r, std::string_view hook) {
        if (hook == "onFrame") {
            scenes.load("Arena");
            r.action = nullptr;
        }
    };
    e.frame(0.02);
    Lines requesting = takeJournal();
    EXPECT_TRUE(has(requesting, "Menu:onLateFrame")); // the old scene runs out its frame
    EXPECT_FALSE(anyStartsWith(requesting, "Arena:"));
    EXPECT_EQ(scenes.currentName(), "MainMenu");
    EXPECT_EQ(w.findByName("Arena"), nullptr);

    e.frame(0.02);
    Lines next = without(takeJournal(), {"physics", "gui:layout", "gui:repaint"});
    ASSERT_GE(next.size(), 5u);
    EXPECT_EQ(
        Lines(next.begin(), next.begin() + 5),
        (Lines{"Menu:onDisable", "Menu:onDestroy", "Arena:onCreate", "Arena:onEnable", "Arena:onStart"}));
    EXPECT_FALSE(has(next, "Menu:onFrame"));
    EXPECT_TRUE(has(next, "Arena:onFrame"));
    EXPECT_EQ(scenes.currentName(), "Arena");
    EXPECT_EQ(scenes.currentIndex(), 1);
}

TEST_F(SceneLoadTest, SceneNamesIgnoreLetterCase) {
    struct Case {
        const char* asked;
        const char* loaded;
    };
    const Case cases[] = {
        {"arena", "Arena"}, {"ARENA", "Arena"}, {"mainmenu", "MainMenu"}, {"mAiNmEnU", "MainMenu"}};
    for (const Case& c : cases) {
        EXPECT_EQ(scenes.loadNow(c.asked), "") << c.asked;
        EXPECT_EQ(scenes.currentName(), c.loaded) << c.asked;
        ASSERT_EQ(scenes.loadNow("Empty"), "");
        scenes.load(c.asked);
        e.frame(0.02);
        EXPECT_EQ(scenes.currentName(), c.loaded) << "load(\"" << c.asked << "\")";
    }
    EXPECT_EQ(scenes.buildIndexOf("copies"), 3);
    EXPECT_EQ(scenes.buildIndexOf("Copie"), -1);
}

TEST_F(SceneLoadTest, LoadByBuildIndex) {
    scenes.load(1);
    e.frame(0.02);
    EXPECT_EQ(scenes.currentName(), "Arena");
    EXPECT_NE(w.findByName("Arena"), nullptr);
    // The immediate form takes an index too, and the scene has changed by the time it returns,
    // without a frame.
    EXPECT_EQ(scenes.loadNow(4), "");
    EXPECT_EQ(scenes.currentName(), "Empty");
    EXPECT_EQ(scenes.currentIndex(), 4);
    EXPECT_EQ(w.findByName("Arena"), nullptr);
}

TEST_F(SceneLoadTest, AnUnknownSceneLoadsNothingAndSaysSoOnce) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<SceneLoad>(SceneManager&)> request;
        const char* named;
    };
    const Case cases[] = {
        {"load by name",
         [](SceneManager& s) {
             s.load("Nowhere");
             return nullptr;
         },
         "Nowhere"},
        {"load by index",
         [](SceneManager& s) {
             s.load(99);
             return nullptr;
         },
         "99"},
        {"load by negative index",
         [](SceneManager& s) {
             s.load(-1);
             return nullptr;
         },
         "-1"},
        {"async by name", [](SceneManager& s) { return s.loadAsync("Nowhere"); }, "Nowhere"},
        {"async by index", [](SceneManager& s) { return s.loadAsync(99); }, "99"},
    };
    for (const Case& c : cases) {
        const std::size_t count = w.objectCount();
        LogCapture log;
        auto op = c.request(scenes);
        for (int i = 0; i < 3; ++i) e.frame(0.02);
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_TRUE(log.contains(c.named)) << c.what << ": " << log.lines()[0];
        EXPECT_EQ(scenes.currentName(), "MainMenu") << c.what;
        EXPECT_EQ(w.objectCount(), count) << c.what;
        EXPECT_TRUE(has(takeJournal(), "Menu:onFrame")) << c.what;
        if (op) {
            EXPECT_TRUE(op->failed()) << c.what;
            EXPECT_FALSE(op->isDone()) << c.what;
        }
    }
    EXPECT_NE(scenes.loadNow("Nowhere"), "");
    EXPECT_NE(scenes.loadNow(99), "");
    EXPECT_EQ(scenes.currentName(), "MainMenu");
}

// ---- Asynchronous loads -----------------------------------------------------------------

TEST_F(SceneLoadTest, AsyncLoadRisesToDoneOverSeveralFramesThenReplacesTheScene) {
    scenes.setAsyncBudget(1); // Arena's three top-level objects take a frame each
    ObjectRef menu = &object("Menu");
    auto op = scenes.loadAsync("Arena");
    EXPECT_EQ(op->progress(), 0.0f);
    EXPECT_FALSE(op->isDone());

    std::vector<float> progress;
    for (int i = 0; i < 20 && !op->isDone(); ++i) {
        e.frame(0.02);
        progress.push_back(op->progress());
        if (op->isDone()) break;
        Lines lines = takeJournal();
        // Until then the old scene is the scene: it runs, and the new one is nowhere to be seen.
        EXPECT_TRUE(has(lines, "Menu:onFrame")) << "frame " << i;
        EXPECT_FALSE(anyStartsWith(lines, "Arena:")) << "frame " << i;
        EXPECT_EQ(scenes.currentName(), "MainMenu");
        EXPECT_TRUE(menu.exists());
        EXPECT_LT(op->progress(), 1.0f);
        EXPECT_EQ(w.findByName("Arena"), nullptr) << "frame " << i;
        EXPECT_EQ(w.findWithTag("Spawner"), nullptr) << "frame " << i;
        EXPECT_EQ(w.findComponent<TestRecorder>(), &component<TestRecorder>("Menu")) << "frame " << i;
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_GE(progress.size(), 4u);
    EXPECT_GT(progress.front(), 0.0f);
    EXPECT_EQ(progress.back(), 1.0f);
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]) << "frame " << i;
    EXPECT_EQ(scenes.currentName(), "Arena");
    EXPECT_FALSE(menu.exists());
    EXPECT_NE(w.findByName("Spawner"), nullptr);
    Lines last = takeJournal();
    EXPECT_TRUE(has(last, "Menu:onDestroy"));
    EXPECT_TRUE(has(last, "Arena:onStart"));
}

TEST_F(SceneLoadTest, ANewerLoadSupersedesAnUnfinishedAsyncLoad) {
    for (bool plain : {false, true}) {
        ASSERT_EQ(scenes.loadNow("MainMenu"), "");
        scenes.setAsyncBudget(1);
        auto first = scenes.loadAsync("Arena");
        e.frame(0.02);
        e.frame(0.02); // part built
        std::shared_ptr<SceneLoad> second;
        if (plain)
            scenes.load("Copies");
        else
            second = scenes.loadAsync("Copies");
        if (second) runUntilDone(*second);
        for (int i = 0; i < 6; ++i) e.frame(0.02);
        const char* how = plain ? "plain load" : "async load";
        if (second) {
            EXPECT_TRUE(second->isDone()) << how;
        }
        EXPECT_FALSE(first->isDone()) << how;
        EXPECT_EQ(scenes.currentName(), "Copies") << how;
        for (const char* name : {"Arena", "Floor", "Spawner"})
            EXPECT_EQ(w.findByName(name), nullptr) << how << ": " << name;
        EXPECT_FALSE(anyStartsWith(takeJournal(), "Arena:")) << how;
    }
}

TEST_F(SceneLoadTest, AFailedAsyncLoadLeavesTheSceneAsItWas) {
    const std::size_t count = w.objectCount();
    LogCapture log;
    auto op = scenes.loadAsync("ErrDanglingRef");
    runUntilDone(*op, 10);
    EXPECT_TRUE(op->failed());
    EXPECT_FALSE(op->isDone());
    // Up to ten frames ran, yet the failure is logged a single time.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("ErrDanglingRef.json"));
    EXPECT_EQ(scenes.currentName(), "MainMenu");
    EXPECT_EQ(w.objectCount(), count);
    // "Good" is a valid object in the same bad file; none of its hooks may run.
    EXPECT_FALSE(anyStartsWith(takeJournal(), "Good:"));
}

// ---- Kept objects -----------------------------------------------------------------------

TEST_F(SceneLoadTest, KeptObjectsSurviveLoadsAndKeepRunning) {
    SceneObject& hud = w.createObject("Hud");
    hud.keepAcrossLoads();
    hud.addComponent<TestRecorder>();
    // Only the parent was marked as kept; the child is covered because it hangs below it.
    SceneObject& hudChild = w.createObject("HudChild", &hud.transform());
    hudChild.addComponent<TestRecorder>();
    // Music is kept by its scene data and Hud by a call, so both ways are covered, each with a
    // child.
    std::vector<ObjectRef> kept{&object("Music"), &object("Music/Track"), &hud, &hudChild};
    ObjectRef menu = &object("Menu"), title = &object("Menu/Title");
    EXPECT_TRUE(hudChild.keptAcrossLoads());
    EXPECT_FALSE(menu->keptAcrossLoads());
    // Lets the new recorders start now; otherwise their onStart lines would appear in the exact
    // list below.
    e.frame(0.02);
    journal().clear();

    scenes.load("Arena");
    e.frame(0.02);
    e.frame(0.02);
    for (const ObjectRef& r : kept) EXPECT_TRUE(r.exists());
    EXPECT_FALSE(menu.exists());
    EXPECT_FALSE(title.exists());
    Lines lines = takeJournal();
    // No kept object appears here, so the load neither destroyed, created nor restarted one.
    EXPECT_EQ(only(lines, {"onDisable", "onDestroy", "onCreate", "onStart"}),
              (Lines{"Menu:onDisable", "Menu:onDestroy", "Arena:onCreate", "Arena:onStart"}));
    // Two frames ran, so exactly two calls each: the frame that swapped the scenes neither skipped
    // nor doubled the update of kept objects.
    for (const char* who : {"Music", "Track", "Hud", "HudChild"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(who) + ":onFrame"), 2) << who;
}

// ---- Templates --------------------------------------------------------------------------

TEST_F(SceneLoadTest, TemplateCopiesTakeOverridesAndExtraChildren) {
    ASSERT_EQ(scenes.loadNow("Copies"), "");
    SceneObject& t1 = object("T1");
    SceneObject& barrel = object("T1/Barrel");
    // This copy has no overrides and serves as the control: T1's changes must not leak into the
    // template or into other copies.
    SceneObject& plain = object("Turret");
    SceneObject& plainBarrel = object("Turret/Barrel");

    EXPECT_EQ(t1.tag(), "Turret");
    EXPECT_EQ(t1.transform().position().x, 1.0f);
    EXPECT_EQ(barrel.transform().position().z, 2.0f);
    std::vector<TestFields*> rootFields;
    t1.getComponents(rootFields);
    ASSERT_EQ(rootFields.size(), 1u); // the copy's settings change the template's component, not add one
    EXPECT_EQ(rootFields[0]->speed, 7.0f);
    EXPECT_EQ(rootFields[0]->target.get(), &barrel); // the template's own references stay inside the copy
    EXPECT_EQ(rootFields[0]->anchor.get(), &t1.transform());
    EXPECT_EQ(barrel.getComponent<TestFields>()->count, 3);
    EXPECT_EQ(barrel.getComponent<TestFields>()->target.get(), &t1);
    // Flag is a child that only T1 adds, and its reference still reaches an object that came from
    // the template.
    EXPECT_EQ(component<TestFields>("T1/Flag").target.get(), &barrel);

    EXPECT_EQ(plain.getComponent<TestFields>()->speed, 1.0f);
    EXPECT_EQ(plain.getComponent<TestFields>()->target.get(), &plainBarrel);
    EXPECT_EQ(plainBarrel.getComponent<TestFields>()->count, 1);
    EXPECT_EQ(plain.transform().find("Flag"), nullptr);
    EXPECT_TRUE(has(takeJournal(), "Barrel:onEnable"));
}

TEST_F(SceneLoadTest, InstantiateCopiesATemplateAtAPoseWithItsComponentsLive) {
    TemplateRef turret;
    ASSERT_EQ(scenes.templates().get("Turret", turret), "");
    SceneObject& parent = w.createObject("Mount");
    parent.transform().setPosition({0, 10, 0});
    // The scale is there to show that the copy's position is taken in world space while its
    // children still grow with the parent.
    parent.transform().setLocalScale({2, 2, 2});

    struct Case {
        Transform* parent;
        Vec3 position;
        Vec3 euler;
        Vec3 barrel; // world position of the copy's Barrel
    };
    // Barrel sits 2 units along the root's z axis. A turn of 90 degrees about y points that axis
    // along x, so 5 becomes 7. Under the parent scaled by 2, the 2 units become 4, while the root
    // stays at the world position asked for.
    const Case cases[] = {
        {nullptr, {5, 0, 0}, {0, 90, 0}, {7, 0, 0}},
        {nullptr, {0, 0, 0}, {0, 0, 0}, {0, 0, 2}},
        {&parent.transform(), {1, 10, 0}, {0, 0, 0}, {1, 10, 4}}, // a world pose, under a scaled parent
    };
    for (const Case& c : cases) {
        journal().clear();
        SceneObject* root = w.instantiate(turret, c.position, Quat::euler(c.euler), c.parent);
        ASSERT_NE(root, nullptr);
        // Creation and enabling happen inside instantiate, before it returns; onStart waits for
        // the next frame, as checked at the end of the loop.
        EXPECT_EQ(takeJournal(), (Lines{"Barrel:onCreate", "Barrel:onEnable"}));
        EXPECT_EQ(root->transform().parent(), c.parent);
        Vec3 p = root->transform().position();
        EXPECT_NEAR(distance(p, c.position), 0.0f, 1e-4f);
        EXPECT_NEAR(angleBetween(root->transform().rotation(), Quat::euler(c.euler)), 0.0f, 1e-2f);
        SceneObject* barrel = &root->transform().find("Barrel")->object();
        EXPECT_NEAR(distance(barrel->transform().position(), c.barrel), 0.0f, 1e-4f);
        // The reference must lead to this copy's own Barrel, not to that of the template or of an
        // earlier copy.
        EXPECT_EQ(root->getComponent<TestFields>()->target.get(), barrel);
        e.frame(0.02);
        EXPECT_EQ(only(takeJournal(), {"onStart"}), Lines{"Barrel:onStart"});
    }

    TemplateRef none;
    EXPECT_NE(scenes.templates().get("TestNoSuchTemplate", none), "");
    EXPECT_FALSE(none.exists());
    // An empty template reference gives null rather than an empty object.
    EXPECT_EQ(w.instantiate(none, {}, {}), nullptr);
}

// ---- References -------------------------------------------------------------------------

TEST_F(SceneLoadTest, ReferencesResolveOnceTheWholeFileIsRead) {
    ASSERT_EQ(scenes.loadNow("Refs"), "");
    auto& f = component<TestFields>("Holder");
    SceneObject& later = object("Later");
    SceneObject& inner = object("Later/Inner");

    EXPECT_EQ(f.speed, 2.5f);
    EXPECT_EQ(f.count, 3);
    EXPECT_TRUE(f.flag);
    EXPECT_EQ(f.text, "hi");
    EXPECT_TRUE(approxEqual(f.offset, {1, 2, 3}));
    EXPECT_NEAR(angleBetween(f.turn, Quat::euler(0, 90, 0)), 0.0f, 1e-2f);
    // Every reference names an object that comes later in the file.
    EXPECT_EQ(f.target.get(), &later);
    // One file sets three kinds of reference: to an object, to its transform and to a particular
    // component on it.
    EXPECT_EQ(f.anchor.get(), &inner.transform());
    EXPECT_EQ(f.recorder.get(), inner.getComponent<TestRecorder>());
    ASSERT_EQ(f.targets.size(), 3u);
    EXPECT_EQ(f.targets[0].get(), &inner);
    // An object may also name itself in a list.
    EXPECT_EQ(f.targets[1].get(), &object("Holder"));
    EXPECT_EQ(f.targets[2].get(), &later);
    ASSERT_EQ(f.recorders.size(), 2u);
    EXPECT_EQ(f.recorders[0].get(), later.getComponent<TestRecorder>());
    EXPECT_EQ(f.recorders[1].get(), inner.getComponent<TestRecorder>());
    EXPECT_TRUE(f.prefab.exists());
    EXPECT_EQ(f.prefab.name(), "Crate");
    EXPECT_EQ(f.sound.name, "sounds/click.wav");

    SceneObject* crate = w.instantiate(f.prefab, {0, 1, 0}, {});
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->name(), "Crate");

    e.frame(0.02);
    journal().clear();
    // Press and release are queued together and both are handled in the single frame that follows.
    e.queueUiPress(&object("Button"), true);
    e.queueUiPress(&object("Button"), false);
    e.frame(0.02);
    Lines lines = takeJournal();
    EXPECT_TRUE(has(lines, "Later:ping"));
    EXPECT_TRUE(has(lines, "Inner:down"));
    // The bindings change the component's own fields: speed goes from 2.5 to 7 and count from 3 to
    // 4.
    EXPECT_EQ(f.speed, 7.0f); // an integer argument reaches a float operation
    EXPECT_EQ(f.count, 4);
}

// A template may leave a required field to the scene's copy of it; nothing may empty one later.
TEST_F(SceneLoadTest, RequiredFieldsSetInTheFileOrByACopyLoadAndStaySet) {
    ASSERT_EQ(scenes.loadNow("NeedsMet"), "");
    auto& whole = component<TestNeeds>("Whole");
    auto& completed = component<TestNeeds>("Completed");
    EXPECT_EQ(whole.recorder.get(), &component<TestRecorder>("Good"));
    EXPECT_EQ(completed.recorder.get(), &component<TestRecorder>("Completed"));
    EXPECT_EQ(completed.prefab.name(), "Crate");

    EXPECT_NE(setField(whole, "recorder", Value()).find("required"), std::string::npos);
    EXPECT_NE(setField(whole, "prefab", Value()).find("required"), std::string::npos);
    EXPECT_TRUE(whole.recorder.exists());
    EXPECT_TRUE(whole.prefab.exists());
    EXPECT_EQ(setField(whole, "recorder", Value::string("Completed")), "");
    EXPECT_EQ(whole.recorder.get(), &component<TestRecorder>("Completed"));
}

// ---- Refused scene data -----------------------------------------------------------------

TEST_F(SceneLoadTest, BadSceneDataIsRefusedWholeAndTheCurrentSceneRunsOn) {
    struct Case {
        const char* scene;
        std::vector<std::string> says; // besides the file
    };
    const Case cases[] = {
        {"ErrMalformed", {"line 3, column"}},
        {"ErrUnknownKey", {"object \"Box/Bad\"", "\"colour\""}},
        {"ErrUnknownType", {"object \"Bad\"", "\"TestNoSuchType\""}},
        {"ErrUnknownField", {"object \"Bad\"", "TestFields", "\"sped\""}},
        {"ErrStringForFloat", {"object \"Box/Bad\"", "field \"speed\"", "a string"}},
        {"ErrFloatForInt", {"object \"Bad\"", "field \"count\"", "integer"}},
        {"ErrShortVector", {"object \"Bad\"", "field \"offset\"", "3 numbers"}},
        {"ErrDanglingRef", {"object \"Bad\"", "field \"target\"", "\"Good/Nowhere\""}},
        {"ErrDanglingRefInArray", {"object \"Bad\"", "field \"targets\"", "\"Nowhere\""}},
        {"ErrRefLacksComponent", {"object \"Bad\"", "field \"recorder\"", "\"Good/Plain\""}},
        {"ErrUnknownOp", {"object \"Bad\"", "field \"onClick\"", "\"explode\""}},
        {"ErrBindingLacksComponent",
         {"object \"Bad\"", "field \"onClick\"", "\"Good/Plain\"", "TestRecorder"}},
        {"ErrStringArg", {"object \"Bad\"", "field \"onClick\"", "\"setSpeed\"", "number"}},
        {"ErrFloatArgForInt", {"object \"Bad\"", "field \"onClick\"", "\"setCount\"", "integer"}},
        {"ErrUnknownTemplate", {"object \"Bad\"", "\"TestNoSuchTemplate\""}},
        {"ErrUnknownTemplateField", {"object \"Bad\"", "field \"prefab\"", "\"TestNoSuchTemplate\""}},
        {"ErrSelfCopy", {"object \"Box/Bad\"", "\"SelfCopy\""}},
        {"ErrUnsafeTemplate", {"object \"Bad\"", "\"../scenes/Arena\""}},
        {"ErrUnsafeAssetUp", {"object \"Bad\"", "field \"sound\"", "\"../x\""}},
        {"ErrUnsafeAssetRoot", {"object \"Bad\"", "field \"sound\"", "\"/etc/passwd\""}},
        {"ErrMissingAsset", {"object \"Bad\"", "field \"sound\"", "\"sounds/missing.wav\""}},
        {"ErrOutOfRange",
         {"object \"Box/Bad\"", "component \"TestRanged\"", "field \"power\"", "100.5", "0 to 100 N"}},
        {"ErrOutOfRangeInArray", {"object \"Bad\"", "field \"offsets\"", "-10.25", "-10 to 10"}},
        {"ErrBelowLeast", {"object \"Bad\"", "field \"count\"", "0 is below the least value 1"}},
        {"ErrRequiredUnset",
         {"object \"Box/Bad\"", "component \"TestNeeds\"", "field \"prefab\"", "required, but not set"}},
        {"ErrRequiredNull", {"object \"Bad\"", "field \"recorder\"", "required, but not set"}},
        // Named where the copy is made and where its template leaves the field empty.
        {"ErrRequiredInCopy",
         {"object \"Box/Bad\"", "templates/Needy.json: object \"Needy\"", "field \"prefab\"", "required"}},
        // Play copies a template as it is, so no scene can fill in what it leaves empty.
        {"ErrRequiredInPlayCopy",
         {"object \"Bad\"", "field \"prefab\"", "template \"Needy\"", "field \"prefab\"", "required"}},
    };
    ObjectRef menu = &object("Menu");
    for (const Case& c : cases) {
        const std::size_t count = w.objectCount();
        journal().clear();
        std::string err = scenes.loadNow(c.scene);
        EXPECT_NE(err.find(std::string("tests/assets/scenes/") + c.scene + ".json"), std::string::npos)
            << c.scene << ": " << err;
        for (const std::string& part : c.says)
            EXPECT_NE(err.find(part), std::string::npos) << c.scene << ": " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << c.scene << ": " << err;

        EXPECT_EQ(w.objectCount(), count) << c.scene;
        EXPECT_EQ(scenes.currentName(), "MainMenu") << c.scene;
        e.frame(0.02);
        EXPECT_TRUE(menu.exists()) << c.scene;
        Lines lines = takeJournal();
        EXPECT_TRUE(has(lines, "Menu:onFrame")) << c.scene;
        EXPECT_FALSE(anyStartsWith(lines, "Good:")) << c.scene << ": a half-built object woke";
        for (SceneObject* o : w.objects())
            for (const char* stray : {"Good", "Plain", "Bad", "Box", "Loop"})
                EXPECT_NE(o->name(), stray) << c.scene;
    }
}

TEST_F(SceneLoadTest, ValuesOnTheEdgesOfARangeLoadAndTheGeneratorsMarkIsPassedOver) {
    ASSERT_EQ(scenes.loadNow("Ranged"), "");
    auto& edges = component<TestRanged>("Edges");
    EXPECT_EQ(edges.power, 0.0f);
    EXPECT_EQ(edges.count, 1);
    ASSERT_EQ(edges.offsets.size(), 1u);
    EXPECT_EQ(edges.offsets[0].x, -10.0f);
    EXPECT_EQ(component<TestRanged>("Top").power, 100.0f);
    EXPECT_EQ(component<TestRanged>("Marked").power, 5.0f); // from a template file that carries the mark too

    // The inspector's edits go through the same check.
    auto& top = component<TestRanged>("Top");
    EXPECT_NE(setField(top, "power", Value::number(-1)).find("-1 is outside the range 0 to 100 N"),
              std::string::npos);
    EXPECT_NE(setFieldText(top, "power", "250").find("outside the range"), std::string::npos);
    EXPECT_EQ(top.power, 100.0f);
    EXPECT_EQ(setFieldText(top, "power", "99.5"), "");
    EXPECT_EQ(top.power, 99.5f);
}

TEST_F(SceneLoadTest, ARefusedLoadIsLoggedOnce) {
    LogCapture log;
    scenes.load("ErrUnknownField");
    e.frame(0.02);
    // A plain load has no caller left to tell, so the log is the only place where its error
    // appears.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("ErrUnknownField.json"));
    EXPECT_TRUE(log.contains("\"sped\""));
    EXPECT_EQ(scenes.currentName(), "MainMenu");
}

// A load made at once while an asynchronous one is half built supersedes it: the half-built
// objects go, and nothing of them is touched afterwards (the sanitizer build watches).
TEST_F(SceneLoadTest, LoadingNowSupersedesAHalfBuiltAsyncLoad) {
    scenes.setAsyncBudget(1);
    auto op = scenes.loadAsync("Arena");
    e.frame(0.02);
    e.frame(0.02);
    std::size_t before = e.world().objectCount();
    ASSERT_EQ(scenes.loadNow("Empty"), "");
    // The menu's objects and whatever was part built are gone, and Empty puts fewer back.
    EXPECT_LT(e.world().objectCount(), before);
    // An abandoned load that still ran would get these frames to finish and replace Empty.
    for (int i = 0; i < 6; ++i) e.frame(0.02);
    EXPECT_EQ(scenes.currentName(), "Empty");
    EXPECT_FALSE(op->isDone());
    // A superseded load counts as failed, so anyone polling it can tell that it will not finish.
    EXPECT_TRUE(op->failed());
}
