// The scripted scenery: timed fires and fly-bys, the turning aircraft, the turning and end
// points of the fly-bys, and the shake.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Preferences.h"
#include "hud/shakerCS.h"
#include "targets/JF17Thunder.h"
#include "targets/destroyplan.h"
#include "targets/extras.h"
#include "targets/returnheli.h"
#include "targets/scene2extra.h"
#include "tests/support/TestEngines.h"

using namespace engine;
using namespace game;

namespace {

class Scenery : public ::testing::Test {
public:
    void step(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) e.frame(dt);
    }
    // How far an aircraft has flown along its own −x.
    static float flown(SceneObject& plane) { return -plane.transform().position().x; }

    std::unique_ptr<Engine> eOwner = withGame();
    Engine& e = *eOwner;
};

} // namespace

TEST_F(Scenery, FlyBysStartLateAndMoveOneStepPerFrameTick) {
    SceneObject& p1 = e.world().createObject("plan1");
    SceneObject& p2 = e.world().createObject("plan2");
    auto& x = e.world().createObject("extras").addComponent<extras>();
    x.plan1 = &p1;
    x.plan2 = &p2;
    // The first aircraft leaves at about 10 s and covers one unit a frame: 60 by 11 s, 600 by 20
    // s. The second leaves at about 23 s.
    step(9 * 60);
    EXPECT_EQ(flown(p1), 0);
    step(2 * 60); // 11 s
    EXPECT_NEAR(flown(p1), 60, 1.5f);
    EXPECT_EQ(flown(p2), 0);
    step(9 * 60); // 20 s
    EXPECT_NEAR(flown(p1), 600, 1.5f);
    step(4 * 60); // 24 s
    EXPECT_NEAR(flown(p2), 60, 1.5f);
}

TEST_F(Scenery, AFreezeBunchesTheQueuedStepsIntoOneJump) {
    SceneObject& p1 = e.world().createObject("plan1");
    auto& x = e.world().createObject("extras").addComponent<extras>();
    x.plan1 = &p1;
    step(12 * 60);
    // The clock stands at this moment for the whole freeze, so the steps filed during it fall due
    // together, ten seconds after it.
    const double freezeStart = e.clock().nowPrecise();
    e.clock().setScale(0);
    step(2 * 60); // two seconds frozen: 120 frame ticks file their steps with one due time
    e.clock().setScale(1);
    float before = 0, jump = 0;
    // Runs half a second past that due time, one frame at a time, so the jump falls inside a
    // single measured frame.
    while (e.clock().nowPrecise() < freezeStart + 10.5) {
        before = flown(p1);
        step(1);
        jump = std::max(jump, flown(p1) - before);
    }
    EXPECT_NEAR(jump, 121, 2); // the frozen frames' steps, plus the frame's own
}

TEST_F(Scenery, TimedFiresAndSoundsComeAtTheirTimesAndMissingObjectsAreSkipped) {
    auto& x = e.world().createObject("extras").addComponent<extras>();
    SceneObject* fires[4];
    SceneObject* blasts[4];
    for (int i = 0; i < 4; ++i) {
        fires[i] = &e.world().createObject("fire");
        blasts[i] = &e.world().createObject("explosion");
        fires[i]->setActive(false);
        blasts[i]->setActive(false);
    }
    x.fire1 = fires[0];
    x.fire2 = fires[1];
    x.fire3 = fires[2];
    x.fire4 = fires[3];
    x.explosion1 = blasts[0];
    x.explosion2 = blasts[1];
    // explosion3 and 4 are missing: those steps do nothing, the others go on.
    struct Case {
        int seconds;
        int lit;
    };
    const Case cases[] = {{9, 0}, {11, 1}, {16, 2}, {21, 3}, {31, 4}};
    int elapsed = 0;
    for (const Case& c : cases) {
        step((c.seconds - elapsed) * 60);
        elapsed = c.seconds;
        int lit = 0;
        for (auto* f : fires) lit += f->activeSelf();
        EXPECT_EQ(lit, c.lit) << c.seconds << " s";
    }
    EXPECT_TRUE(blasts[0]->activeSelf());
    EXPECT_TRUE(blasts[1]->activeSelf());
}

TEST_F(Scenery, QueuedCallsStayBoundedThroughALongFreeze) {
    // At two calls a tick the limit is reached after 2500 of the 4000 ticks; the calls of the
    // other 1500 are turned away.
    e.scheduler().setCallLimit(5000);
    e.world().createObject("extras").addComponent<extras>();
    LogCapture logs;
    // With time frozen no call falls due, so the queue can only grow.
    e.clock().setScale(0);
    step(4000); // two calls a frame tick: the queue would reach 8000
    EXPECT_EQ(e.scheduler().pendingCalls(), 5000u);
    int warnings = 0;
    for (auto& l : logs.lines()) warnings += l.find("delayed calls pending") != std::string::npos;
    // One warning for the whole overflow, not one for each of the 3000 calls refused.
    EXPECT_EQ(warnings, 1);
}

TEST_F(Scenery, SecondFlyByMovesSixTenthsPerStep) {
    SceneObject& p = e.world().createObject("plan1");
    p.transform().setLocalEulerAngles({0, 180, 0}); // turned: it flies along +x of the world
    e.world().createObject("s2").addComponent<scene2extra>().plan1 = &p;
    // Six seconds of delay, ten steps and one frame of margin. The tolerance of 0.7 lets the count
    // be one step of 0.6 off.
    step(6 * 60 + 10 + 1);
    EXPECT_NEAR(p.transform().position().x, 10 * 0.6f, 0.7f);
    EXPECT_EQ(scene2extra::statics(e).speed, 0.6f);
}

TEST_F(Scenery, TheJetTurnsEveryFourteenSeconds) {
    SceneObject& jet = e.world().createObject("jet");
    jet.transform().setLocalEulerAngles({0, 90, 0});
    jet.addComponent<JF17Thunder>();
    struct Case {
        double at;
        float yaw;
    };
    const Case cases[] = {{13.9, 90}, {14.1, 0}, {27.9, 0}, {28.1, 180}, {42.1, 0}, {56.1, 180}};
    for (const Case& c : cases) {
        while (e.clock().nowPrecise() < c.at) step(1, 1.0 / 64);
        EXPECT_NEAR(jet.transform().localEulerAngles().y, c.yaw, 1e-3f) << c.at;
    }
}

TEST_F(Scenery, TurningAndEndPointsActOnlyOnHelis) {
    SceneObject& turn = e.world().createObject("turn");
    auto& r = turn.addComponent<returnheli>();
    auto& d = e.world().createObject("end").addComponent<destroyplan>();
    SceneObject& heli = e.world().createObject("heli");
    heli.setTag("heli");
    SceneObject& bird = e.world().createObject("bird");
    // A contact with the object hit carrying the other collider (no body).
    auto hit = [](Component& handler, SceneObject& other) {
        Contact c;
        c.otherCollider = other.getComponent<Collider>() ? other.getComponent<Collider>()
                                                         : &other.addComponent<BoxCollider>();
        handler.onContact(c);
    };
    hit(r, heli);
    EXPECT_TRUE(approxEqual(heli.transform().localEulerAngles(), {0, 180, 0}));
    hit(r, heli); // set, not added
    EXPECT_TRUE(approxEqual(heli.transform().localEulerAngles(), {0, 180, 0}));
    hit(r, bird);
    hit(d, bird);
    EXPECT_TRUE(approxEqual(bird.transform().localEulerAngles(), {0, 0, 0}));
    EXPECT_TRUE(bird.activeSelf());
    hit(d, heli);
    EXPECT_FALSE(heli.activeSelf());
    EXPECT_TRUE(ObjectRef(&heli).exists()); // switched off, not destroyed
}

TEST_F(Scenery, AShakeRunsTwentyPassesThenRestoresThePose) {
    SceneObject& o = e.world().createObject("shaken");
    o.transform().setLocalPosition({1, 2, 3});
    auto& s = o.addComponent<shakerCS>();
    s.Shake();
    EXPECT_FALSE(approxEqual(o.transform().localPosition(), {1, 2, 3})); // the first pass ran inside the call
    int frames = 0;
    // The cap of 40 makes a shake that does not end fail the count below instead of hanging the
    // test.
    while (frames < 40 && !approxEqual(o.transform().localPosition(), {1, 2, 3})) {
        step(1);
        ++frames;
    }
    // The pass inside the call is not in this count; the pose is back on the twentieth frame after
    // it.
    EXPECT_EQ(frames, 20);
    EXPECT_LT(s.shake_intensity, 0);
    // Frame ticks, not game time: the same with time frozen.
    e.clock().setScale(0);
    s.Shake();
    step(20);
    EXPECT_TRUE(approxEqual(o.transform().localPosition(), {1, 2, 3}));
}

TEST_F(Scenery, ShakingBeforeItWasEverOnDoesNothing) {
    SceneObject& o = e.world().createObject("off");
    // Switched off before the component is added, so the component has not been on when Shake() is
    // called.
    o.setActive(false);
    auto& s = o.addComponent<shakerCS>();
    s.Shake();
    EXPECT_EQ(s.shake_intensity, 0);
}
