#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scheduler.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/TestComponents.h"

using namespace engine;
using namespace enginetest;
using Frames = std::vector<std::uint64_t>;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    Engine e{testConfig()};
    TestTimer& timer = e.world().createObject("T").addComponent<TestTimer>();

    void SetUp() override {
        journal().clear();
        e.clock().setMaxFrameTime(1); // frames of 0.25 s are not stalls here
    }
    void TearDown() override { dropActions(e.world()); }

    void run(int frames, double dt) {
        for (int i = 0; i < frames; ++i) e.frame(dt);
    }
};

} // namespace

TEST(Scheduler, DelayedCallsAndTimedWaitsRunInTheFrameTheirGameTimeIsDue) {
    struct Case {
        float scale;
        double dt;
        int after; // frames run before scheduling
        float delay;
        std::uint64_t frame; // 0: never
    };
    const Case cases[] = {
        {1, 0.25, 0, 0.5f, 2},      {1, 0.25, 0, 0.6f, 3}, {1, 0.25, 3, 0.5f, 5},
        {1, 1.0 / 64, 0, 0.5f, 32}, {2, 0.25, 0, 0.5f, 1}, {0.5f, 0.25, 0, 0.5f, 4},
        {0.5f, 0.25, 2, 0.25f, 4},  {0, 0.25, 0, 0.5f, 0}, // game time stands still
        {1, 0.25, 0, 0, 1},                                // no wait: the next frame
        {0, 0.25, 0, 0, 1},                                // ... even with time stopped
        {0, 0.25, 3, 0, 4},
    };
    for (const Case& c : cases) {
        for (bool routine : {false, true}) {
            Engine e(testConfig());
            e.clock().setMaxFrameTime(1);
            auto& t = e.world().createObject("T").addComponent<TestTimer>();
            e.clock().setScale(c.scale);
            for (int i = 0; i < c.after; ++i) e.frame(c.dt);
            t.delay = c.delay;
            if (routine)
                t.startRoutine("Wait");
            else
                t.callLater("mark", c.delay);
            for (int i = 0; i < 40; ++i) e.frame(c.dt);
            EXPECT_EQ(t.marks, c.frame ? Frames{c.frame} : Frames{})
                << (routine ? "waitSeconds" : "callLater") << ": scale " << c.scale << ", dt " << c.dt
                << ", after " << c.after << " frames, delay " << c.delay;
        }
    }
}

TEST_F(SchedulerTest, AZeroWaitBegunInAFrameTickResumesNextFrame) {
    auto& r = timer.object().addComponent<TestRecorder>();
    e.frame(0.25);
    r.action = [this](TestRecorder&, std::string_view hook) {
        if (hook == "onFrame" && timer.stage == 0) timer.startRoutine("Wait");
    };
    e.frame(0.25);
    EXPECT_EQ(timer.stage, 1);
    EXPECT_TRUE(timer.marks.empty());
    e.frame(0.25);
    EXPECT_EQ(timer.marks, Frames{3});
}

TEST_F(SchedulerTest, FrameWaitsResumeOncePerFrameWhateverTheTimeScale) {
    for (float scale : {1.0f, 0.0f}) {
        Engine eng(testConfig());
        eng.clock().setMaxFrameTime(1);
        auto& t = eng.world().createObject("T").addComponent<TestTimer>();
        eng.clock().setScale(scale);
        EXPECT_TRUE(t.startRoutine("EachFrame"));
        for (int i = 0; i < 3; ++i) eng.frame(0.25);
        EXPECT_EQ(t.marks, (Frames{0, 1, 2, 3})) << "scale " << scale;
    }
}

TEST_F(SchedulerTest, ARoutineRunsAtOnceUpToItsFirstWait) {
    timer.delay = 0.5f;
    EXPECT_TRUE(timer.startRoutine("Wait"));
    EXPECT_EQ(timer.stage, 1);
    EXPECT_EQ(e.scheduler().runningRoutines(), 1u);
    run(2, 0.25);
    EXPECT_EQ(timer.stage, 2);
    EXPECT_EQ(e.scheduler().runningRoutines(), 0u);

    // Started from a delayed call, it also runs at once: in the delayed-call phase.
    timer.stage = 0;
    timer.delay = 10;
    timer.callLater("Wait", 0.25f);
    e.frame(0.25);
    EXPECT_EQ(timer.stage, 1);
}

TEST_F(SchedulerTest, StartRoutineByNameNeedsARegisteredRoutine) {
    EXPECT_FALSE(timer.startRoutine("NoSuchRoutine"));
    EXPECT_FALSE(timer.startRoutine("mark")); // an operation, not a routine: nothing is called
    EXPECT_TRUE(timer.marks.empty());
    EXPECT_EQ(e.scheduler().runningRoutines(), 0u);
}

TEST_F(SchedulerTest, ACallToAnOperationTheTypeLacksDoesNothing) {
    timer.callLater("noSuchOperation", 0);
    timer.callRepeating("noSuchOperation", 0, 0.25f);
    timer.cancelCalls("noSuchOperation");
    EXPECT_EQ(e.scheduler().pendingCalls(), 0u);
    run(4, 0.25);
    EXPECT_EQ(journal(), std::vector<std::string>{});
}

TEST_F(SchedulerTest, RepeatingCallsWaitTheFirstDelayThenThePeriod) {
    struct Case {
        float scale;
        float first, period;
        Frames frames; // over 8 frames of 0.25 s
    };
    const Case cases[] = {
        {1, 0.5f, 0.25f, {2, 3, 4, 5, 6, 7, 8}},
        {1, 0.25f, 0.5f, {1, 3, 5, 7}},
        {1, 0, 0.5f, {1, 2, 4, 6, 8}},
        {1, 1, 0.75f, {4, 7}},
        {0.5f, 0.5f, 0.25f, {4, 6, 8}},
        {0, 0, 0.25f, {1}}, // due at once, then never again while time stands still
    };
    for (const Case& c : cases) {
        Engine eng(testConfig());
        eng.clock().setMaxFrameTime(1);
        auto& t = eng.world().createObject("T").addComponent<TestTimer>();
        eng.clock().setScale(c.scale);
        t.callRepeating("mark", c.first, c.period);
        for (int i = 0; i < 8; ++i) eng.frame(0.25);
        EXPECT_EQ(t.marks, c.frames) << "scale " << c.scale << ", first " << c.first << ", period "
                                     << c.period;
    }
}

TEST_F(SchedulerTest, CancelStopsRepeatingCalls) {
    timer.callRepeating("mark", 0.25f, 0.25f);
    timer.callLater("mark", 1.5f);
    run(2, 0.25);
    timer.cancelCalls("mark");
    run(6, 0.25);
    EXPECT_EQ(timer.marks, (Frames{1, 2}));
    EXPECT_EQ(e.scheduler().pendingCalls(), 0u);
}

TEST_F(SchedulerTest, ACallScheduledWithNoDelayFromTheCallPhaseWaitsForTheNextFrame) {
    timer.callLater("chain", 0); // chain marks and asks for itself again at once
    run(3, 0.25);
    EXPECT_EQ(timer.marks, (Frames{1, 2, 3}));
}

TEST_F(SchedulerTest, CallsAndRoutinesEndWithTheirComponent) {
    for (bool immediate : {false, true}) {
        Engine eng(testConfig());
        eng.clock().setMaxFrameTime(1);
        SceneObject& o = eng.world().createObject("Gone");
        auto& t = o.addComponent<TestTimer>();
        t.delay = 0.5f;
        t.callLater("mark", 0.5f);
        t.callRepeating("mark", 0.25f, 0.25f);
        t.startRoutine("Wait");
        t.startRoutine("EachFrame");
        const std::string what = immediate ? "destroyImmediate" : "destroy";
        journal().clear();
        if (immediate) {
            eng.world().destroyImmediate(o);
        } else {
            eng.world().destroy(o);
            eng.frame(0.25); // its last frame: what is due still runs
            EXPECT_EQ(journal(), (std::vector<std::string>{"Gone:mark", "Gone:mark"}));
            journal().clear();
        }
        // A new object in the freed slot must not receive the old work.
        auto& heir = eng.world().createObject("Heir").addComponent<TestTimer>();
        for (int i = 0; i < 8; ++i) eng.frame(0.25);
        EXPECT_EQ(journal(), std::vector<std::string>{}) << what;
        EXPECT_TRUE(heir.marks.empty()) << what;
        EXPECT_EQ(eng.scheduler().runningRoutines(), 0u) << what;
        EXPECT_EQ(eng.scheduler().pendingCalls(), 0u) << what;
    }
}

TEST_F(SchedulerTest, ASceneChangeDropsTheOldScenesCallsAndKeepsTheSurvivorsCalls) {
    Engine eng(testConfig());
    eng.clock().setMaxFrameTime(1);
    ASSERT_EQ(eng.scenes().loadBuildList(), "");
    SceneObject& kept = eng.world().createObject("Kept");
    kept.keepAcrossLoads();
    auto& survivor = kept.addComponent<TestTimer>();
    survivor.callLater("mark", 60);
    for (int i = 0; i < 1000; ++i)
        eng.world().createObject("Gone").addComponent<TestTimer>().callLater("mark", 60);
    ASSERT_EQ(eng.scheduler().pendingCalls(), 1001u);
    ASSERT_EQ(eng.scenes().loadNow("Empty"), "");
    EXPECT_EQ(eng.scheduler().pendingCalls(), 1u);
    for (int i = 0; i < 65; ++i) eng.frame(1);
    EXPECT_EQ(survivor.marks.size(), 1u);
}

TEST_F(SchedulerTest, ARoutineMayDestroyItsOwnObject) {
    SceneObject& o = e.world().createObject("SelfDestruct");
    auto& r = o.addComponent<TestRecorder>();
    int steps = 0;
    r.startRoutine([](SceneObject& self, int& n) -> Routine {
        ++n;
        co_await waitFrame();
        ++n;
        self.world().destroyImmediate(self);
        ++n; // still runs: the routine is not cut off mid-step
        co_await waitFrame();
        ++n;
    }(o, steps));
    run(3, 0.25);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(e.scheduler().runningRoutines(), 0u);
}
