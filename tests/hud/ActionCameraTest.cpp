// The slow-motion action cameras: the random pick, the slow-down, the one switch-off a
// second of game time after the rocket is gone.
#include <gtest/gtest.h>

#include <string>

#include "common/Fire.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "hud/ActionCamSwitch.h"
#include "hud/ActionCamera.h"
#include "hud/ActionCamera2.h"
#include "hud/ActionCamera3.h"
#include "packs/SmoothFollow.h"
#include "packs/SmoothLookAt.h"
#include "tests/support/TestEngines.h"

using namespace engine;
using namespace game;

namespace {

class ActionCameraTest : public ::testing::Test {
public:
    void SetUp() override {
        SceneObject& station = e.world().createObject("Station");
        station.setTag("Controller");
        fire = &station.addComponent<Fire>();
        fire->aifire = true; // its own per-frame work stays out of these tests
        cam = &e.world().createObject("ActionCamera");
        cam->setActive(false);
        cam->addComponent<ActionCamSwitch>();
        chase = &cam->addComponent<ActionCamera>();
        follow = &cam->addComponent<packs::SmoothFollow>();
        fixed = &cam->addComponent<ActionCamera2>();
        look = &cam->addComponent<packs::SmoothLookAt>();
        for (Component* c : {(Component*)chase, (Component*)follow, (Component*)fixed, (Component*)look})
            c->setEnabled(false);
        e.frame(dt);
    }

    SceneObject& rocket() {
        SceneObject& r = e.world().createObject("Rocket");
        r.setTag("Rocket");
        r.transform().setPosition({0, 5, 30});
        return r;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) e.frame(dt);
    }

    static constexpr double dt = 1.0 / 64;
    std::unique_ptr<Engine> eOwner = withGame({.seed = 5});
    Engine& e = *eOwner;
    Fire* fire = nullptr;
    SceneObject* cam = nullptr;
    ActionCamera* chase = nullptr;
    packs::SmoothFollow* follow = nullptr;
    ActionCamera2* fixed = nullptr;
    packs::SmoothLookAt* look = nullptr;
};

} // namespace

TEST_F(ActionCameraTest, DrawsZeroAndOneChaseTwoAndThreeWatchEvenOdds) {
    int chases = 0;
    const int runs = 4000;
    for (int i = 0; i < runs; ++i) {
        // Drawing from a copy leaves the engine's own generator where it was. The two agree only
        // while nothing else draws before the switch does.
        Random probe = e.random(); // the draw the switch is about to make
        const int r = probe.range(0, 4);
        cam->setActive(true);
        const bool chose = chase->enabled();
        EXPECT_EQ(chose, r < 2) << "draw " << r;
        EXPECT_EQ(follow->enabled(), r < 2);
        EXPECT_EQ(fixed->enabled(), r >= 2);
        EXPECT_EQ(look->enabled(), r >= 2);
        chases += chose;
        cam->setActive(false);
        for (Component* c : {(Component*)chase, (Component*)follow, (Component*)fixed, (Component*)look})
            EXPECT_FALSE(c->enabled());
    }
    // Passes from 1500 to 2500 chases in 4000 runs.
    EXPECT_NEAR(chases, runs / 2, runs / 8);
}

TEST_F(ActionCameraTest, WatchesInSlowMotionAndHandsBackOneGameSecondAfterTheRocket) {
    SceneObject& r = rocket();
    cam->setActive(true);
    EXPECT_EQ(e.clock().scale(), 0.5f);
    Component* picked = chase->enabled() ? static_cast<Component*>(chase) : fixed;
    ObjectRef target = chase->enabled() ? chase->Trgt : fixed->Trgt;
    EXPECT_EQ(target.get(), &r);
    const TransformRef aimedAt = chase->enabled() ? follow->target : look->target;
    EXPECT_EQ(aimedAt.get(), &r.transform());
    step(100);
    EXPECT_TRUE(cam->activeSelf());
    // Counted before the rocket goes, as the baseline for the single call that its loss may add.
    std::size_t pending = e.scheduler().pendingCalls();
    e.world().destroy(r);
    step(1);
    step(1);
    EXPECT_EQ(e.scheduler().pendingCalls(), pending + 1); // one switch-off, however many frames see it gone
    step(50);
    EXPECT_EQ(e.scheduler().pendingCalls(), pending + 1);
    // One second of game time at half speed: two seconds of real time.
    step(128 - 50 - 1); // 127 frames since the switch-off was filed
    // Since the destroy 1 + 1 + 50 + 77 = 129 frames have run, and the switch-off was filed in the
    // second. The 127 after it make 127 / 64 * 0.5 = 0.992 s of game time, just short of the
    // second.
    EXPECT_TRUE(cam->activeSelf());
    step(1);
    EXPECT_FALSE(cam->activeSelf());
    EXPECT_EQ(e.clock().scale(), 1.0f);
    EXPECT_FALSE(picked->enabled());
}

TEST_F(ActionCameraTest, ARocketThatNeverHitsKeepsTheCameraSixteenSecondsAndOneMore) {
    SceneObject& r = rocket();
    e.world().destroy(r, 16); // the launcher's timer
    cam->setActive(true);
    // 16 s of game time at half speed, then 1 s more: 34 s of real time.
    step(int(33.9 * 64));
    // 2169 frames have run, 33.89 s. The 12 that follow make 2181, past the 2176 of 34 s with a
    // few to spare.
    EXPECT_TRUE(cam->activeSelf());
    step(int(0.2 * 64));
    EXPECT_FALSE(cam->activeSelf());
    EXPECT_EQ(e.clock().scale(), 1.0f);
}

TEST_F(ActionCameraTest, WithNoRocketItStillHandsBackAfterASecond) {
    cam->setActive(true);
    step(140);
    EXPECT_FALSE(cam->activeSelf());
    EXPECT_EQ(e.clock().scale(), 1.0f);
}

TEST_F(ActionCameraTest, FixedViewpointSitsOffTheAimedGroundPoint) {
    struct Case {
        Vec3 hit;
        Vec3 at;
    };
    const Case cases[] = {{{0, 0, 0}, {20, 10, 20}}, {{5, -2, 100}, {25, 8, 120}}};
    for (const Case& c : cases) {
        fire->RayHitPoint = c.hit;
        // Find a seed state that picks the fixed viewpoint.
        for (int i = 0; i < 16 && !fixed->enabled(); ++i) {
            cam->setActive(false);
            cam->setActive(true);
        }
        ASSERT_TRUE(fixed->enabled());
        EXPECT_TRUE(approxEqual(cam->transform().position(), c.at));
        cam->setActive(false);
    }
}

TEST_F(ActionCameraTest, ThirdCameraStartsFiveOffThenSettles) {
    SceneObject& inner = e.world().createObject("Inner");
    inner.setTag("RocketInner");
    inner.transform().setPosition({3, 4, 50});
    SceneObject& holder = e.world().createObject("Cam3");
    holder.setActive(false);
    auto& c3 = holder.addComponent<ActionCamera3>();
    holder.setActive(true);
    EXPECT_EQ(e.clock().scale(), 0.5f);
    // Five further along z than the inner object, 50 + 5, and facing back at it. One frame later
    // the offset is (0, 0.5, 2).
    EXPECT_TRUE(approxEqual(holder.transform().localPosition(), {3, 4, 55}));
    EXPECT_TRUE(approxEqual(holder.transform().forward(), {0, 0, -1}));
    step(1);
    EXPECT_TRUE(approxEqual(holder.transform().localPosition(), {3, 4.5f, 52}));
    e.world().destroy(inner);
    step(140);
    EXPECT_FALSE(holder.activeSelf());
    EXPECT_TRUE(c3.chk);
    EXPECT_EQ(e.clock().scale(), 1.0f);
}
