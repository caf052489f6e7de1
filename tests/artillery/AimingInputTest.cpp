// The turn buttons, the turret they drive through the preferences store, the control scheme
// switch, the cradle tilt and the elevation buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "artillery/ControlSwitch.h"
#include "artillery/ElevationButton.h"
#include "artillery/cradlemove.h"
#include "artillery/touchbtn.h"
#include "artillery/turretRotate.h"
#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestEngines.h"

using namespace engine;
using namespace game;

namespace {

class AimingInput : public ::testing::Test {
protected:
    std::unique_ptr<Engine> eOwner = withGame({.assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    Engine& e = *eOwner;
};

// Yaw turned in one frame, in degrees, positive towards the right.
float yawStep(Engine& e, Transform& t) {
    // The cross product's y gives the turn its sign and the dot product its cosine: from (0,0,1)
    // to (1,0,0) they are 1 and 0, hence +90 degrees. Each call also advances the engine by the
    // frame it measures.
    Vec3 before = t.forward();
    e.frame(1.0 / 60);
    Vec3 after = t.forward();
    return std::atan2(cross(before, after).y, dot(before, after)) * kRadToDeg;
}

} // namespace

TEST_F(AimingInput, TurnButtonsWriteTheLiveChannel) {
    auto& b = e.world().createObject("button").addComponent<touchbtn>();
    struct Case {
        void (*press)(touchbtn&);
        int leftright;
    };
    const Case cases[] = {
        {[](touchbtn& t) { t.OnPointerDown({}); }, 1},
        {[](touchbtn& t) { t.OnPointerUp({}); }, 0},
        {[](touchbtn& t) { t.pointleft(); }, 1},
        {[](touchbtn& t) { t.pointright(); }, -1},
        {[](touchbtn& t) { t.stop(); }, 0},
    };
    for (const Case& c : cases) {
        c.press(b);
        EXPECT_EQ(e.prefs().getInt("leftright"), c.leftright);
    }
    // Bound from data, a message by name reaches the same handler.
    b.object().sendMessage("pointright");
    EXPECT_EQ(e.prefs().getInt("leftright"), -1);
}

TEST_F(AimingInput, TurretRampsPerFrameNotPerSecond) {
    auto& turret = e.world().createObject("turret").addComponent<turretRotate>();
    turret.speed = 2;
    // Without this idle frame the first step would be 0.2 instead of 0.8, as the next test shows.
    e.frame(1.0 / 60); // start: nothing held
    std::vector<float> steps;
    e.prefs().setInt("leftright", 1);
    for (int i = 0; i < 3; ++i) steps.push_back(yawStep(e, turret.transform()));
    e.prefs().setInt("leftright", 0);
    steps.push_back(yawStep(e, turret.transform()));
    e.prefs().setInt("leftright", -1);
    steps.push_back(yawStep(e, turret.transform()));
    // At speed 2 the ramp factors are 0.4 and then 0.5, its ceiling: 0.4 * 2 = 0.8 and 0.5 * 2 =
    // 1.0 degrees. Release stops the turret within one frame, and the opposite command begins
    // again at 0.4.
    const float expected[] = {0.8f, 1.0f, 1.0f, 0, -0.8f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(steps[i], expected[i], 1e-3f) << "frame " << i;
    // The step is the same at any frame rate.
    EXPECT_NEAR(std::fabs(yawStep(e, turret.transform())), 1.0f, 1e-3f);
}

TEST_F(AimingInput, ACommandLeftInTheStoreTurnsFromTheFirstFrame) {
    e.prefs().setInt("leftright", 1);
    auto& turret = e.world().createObject("turret").addComponent<turretRotate>();
    turret.speed = 2;
    // Held before the first tick: the ramp starts at 0.1.
    const float expected[] = {0.2f, 0.6f, 1.0f, 1.0f};
    // The factor grows by 0.2 a frame and holds at 0.5: 0.1, 0.3, 0.5, 0.5, each times speed 2.
    for (float x : expected) EXPECT_NEAR(yawStep(e, turret.transform()), x, 1e-3f);
}

TEST_F(AimingInput, ElevationPitchesFifteenStepsThenStopsUntilReversed) {
    auto& turret = e.world().createObject("turret").addComponent<turretRotate>();
    auto& raise = e.world().createObject("raise").addComponent<ElevationButton>();
    e.frame(1.0 / 60);
    raise.OnPointerDown({});
    // Twenty frames outlast the fifteen steps, so the last five must change nothing: 15 * 1.5 =
    // 22.5 degrees, while bbb climbs from 0.1 by 0.2 a step to 3.1.
    for (int i = 0; i < 20; ++i) e.frame(1.0 / 60);
    EXPECT_NEAR(angleBetween(Quat::identity(), turret.transform().localRotation()), 22.5f, 1e-2f);
    EXPECT_NEAR(turret.bbb, 3.1f, 1e-4f);
    raise.OnPointerUp({});
    EXPECT_EQ(e.prefs().getInt("updown"), 0);
    // Lowering resets the raise steps and pitches back the same way.
    raise.direction = -1;
    raise.OnPointerDown({});
    // Fifteen steps down cancel the 22.5 degrees; if all twenty frames counted, the turret would
    // end 7.5 degrees past level.
    for (int i = 0; i < 20; ++i) e.frame(1.0 / 60);
    EXPECT_NEAR(angleBetween(Quat::identity(), turret.transform().localRotation()), 0.0f, 1e-2f);
    EXPECT_NEAR(turret.bbb, 0.1f, 1e-6f);
}

TEST_F(AimingInput, ControlSchemeFollowsTheStoredValue) {
    struct Case {
        std::optional<int> control;
        bool simple;
    };
    const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}};
    for (const Case& c : cases) {
        e.prefs().setBackend(nullptr); // a fresh store for each case
        if (c.control) e.prefs().setInt("control", *c.control);
        World& w = e.world();
        std::vector<SceneObject*> simple, advanced;
        for (const char* n : {"s1", "s2", "s3"}) simple.push_back(&w.createObject(n));
        for (const char* n : {"a1", "a2", "a3", "a4"}) advanced.push_back(&w.createObject(n));
        for (auto* o : simple) o->setActive(false);
        for (auto* o : advanced) o->setActive(false);
        SceneObject& holder = w.buildObject("switch");
        auto& sw = static_cast<ControlSwitch&>(holder.addComponent(*e.components().find<ControlSwitch>()));
        sw.SimpleControl = simple[0];
        sw.simpleFireButton = simple[1];
        sw.simpleSlider = simple[2];
        sw.AdvancedControl = advanced[0];
        sw.advancedFirebutton = advanced[1];
        sw.advancedChangeButton = advanced[2];
        sw.MouseClickControler = advanced[3];
        w.wake(holder); // at creation, with its references set as a scene load sets them
        for (auto* o : simple) EXPECT_EQ(o->activeSelf(), c.simple);
        for (auto* o : advanced) EXPECT_EQ(o->activeSelf(), !c.simple);
        w.destroyAllExceptKept({});
    }
}

TEST_F(AimingInput, BackKeyLeavesForTheBootScene) {
    ASSERT_EQ(e.scenes().loadBuildList(), "");
    ASSERT_EQ(e.scenes().loadNow("EngineCheck"), "");
    // An ObjectRef can still be asked whether its object exists after the scene change destroys
    // it; a plain reference would dangle.
    ObjectRef sw = &e.world().createObject("switch");
    sw->addComponent<ControlSwitch>();
    e.frame(1.0 / 60);
    FrameInput esc;
    esc.keysDown.push_back(Key::Escape);
    e.frame(1.0 / 60, esc);
    EXPECT_TRUE(sw.exists()); // the load takes effect after the frame
    e.frame(1.0 / 60);
    EXPECT_FALSE(sw.exists());
    EXPECT_EQ(e.scenes().currentIndex(), 0);
}

TEST_F(AimingInput, CradleTiltsOnlyWhenItHasATarget) {
    auto& cradle = e.world().createObject("rig").addComponent<cradlemove>();
    e.frame(1.0 / 60); // no target: nothing happens, nothing breaks
    SceneObject& gun = e.world().createObject("cradle");
    cradle.gunCredal = &gun.transform();
    cradle.camRotation = {0, 2};
    for (int i = 0; i < 3; ++i) e.frame(1.0 / 60);
    // The tilt adds camRotation's second value each frame: 3 * 2 = 6 degrees. This angle has no
    // sign, so the next check settles the direction.
    EXPECT_NEAR(angleBetween(Quat::identity(), gun.transform().localRotation()), 6.0f, 1e-2f);
    EXPECT_GT(gun.transform().forward().y, 0); // -y degrees about local x: the nose rises
}
