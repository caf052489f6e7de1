#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/Fire.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSlider.h"
#include "packs/aircombat/RadarOverlay.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

// A station built in code: a launcher whose barrel is raised by `elevation` degrees above its
// level reference, both facing +z, the top-view camera under the turret, a slider from 0 to 4.
struct Station {
    std::unique_ptr<Engine> eOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    Engine& e = *eOwner;
    game::Fire* fire = nullptr;
    UiSlider* slider = nullptr;
    SceneObject* turret = nullptr;
    SceneObject* barrel = nullptr;
    SceneObject* cam = nullptr;
    SceneObject* actionCam = nullptr;
    SceneObject* canvas = nullptr;
    aircombat::RadarOverlay* radar = nullptr;

    // Passing false leaves the engine without a physics world, so the camera's downward ray has
    // nothing to hit.
    explicit Station(bool bullet) {
        if (bullet) e.setPhysics(makeBulletPhysics());
        SceneObject& controller = e.world().createObject("Controller");
        controller.setTag("Controller");
        canvas = &e.world().createObject("Canvas");
        slider = &e.world().createObject("PowerSlider", &canvas->transform()).addComponent<UiSlider>();
        slider->minValue = 0;
        slider->maxValue = 4;
        slider->setValue(1);
        SceneObject& player = e.world().createObject("Launcher");
        radar = &player.addComponent<aircombat::RadarOverlay>();
        radar->setEnabled(false);
        turret = &e.world().createObject("Turret", &player.transform());
        // Leveler and barrel are siblings under the turret. Raising the barrel leaves the leveler
        // level, and the angle between the two is the elevation.
        SceneObject& leveler = e.world().createObject("Leveler", &turret->transform());
        barrel = &e.world().createObject("Barrel", &turret->transform());
        cam = &e.world().createObject("TopViewCam", &turret->transform());
        // Thirty units up and pitched 90 degrees to look straight down. Several tests count the
        // camera's climb from this 30.
        cam->transform().setLocalPosition({0, 30, 0});
        cam->transform().setLocalEulerAngles({90, 0, 0});
        actionCam = &e.world().createObject("ActionCam");
        actionCam->setActive(false);

        fire = &controller.addComponent<game::Fire>();
        fire->FirePower = slider;
        EXPECT_EQ(e.scenes().templates().get("PlayerRocket", fire->Rocket), "");
        fire->ActionCam = actionCam;
        fire->FirePos = &barrel->transform();
        fire->Leveler = &leveler.transform();
        fire->TopViewCam = &cam->transform();
        // Height kept above the point the ray hits: ground at y = 0 puts the camera at 20, a hill
        // at 40 puts it at 60.
        fire->TopViewCamHeight = 20;
        fire->Player = &player;
        fire->Canvas = canvas;
        // Launches are allowed from one second of game time; long frames get there quickly.
        e.clock().setMaxFrameTime(1);
    }

    void elevate(float degrees) { barrel->transform().setLocalEulerAngles({-degrees, 0, 0}); }
    SceneObject* rocket() { return e.world().findWithTag("Rocket"); }
    std::size_t rockets() { return e.world().findAllWithTag("Rocket").size(); }
    void advanceTo(double gameTime) {
        while (e.clock().nowPrecise() + 1e-9 < gameTime)
            e.frame(std::min(0.5, gameTime - e.clock().nowPrecise()));
    }
};

class FireTest : public ::testing::Test, public Station {
protected:
    FireTest() : Station(true) {}
};

class FireWithoutPhysicsTest : public ::testing::Test, public Station {
protected:
    FireWithoutPhysicsTest() : Station(false) {}
};

TEST_F(FireTest, LaunchSpeedIsThirteenTimesTheSliderValue) {
    // No launch is allowed before one second of game time, whatever `t` says.
    advanceTo(1);
    for (float value : {0.0f, 0.5f, 1.0f, 2.5f, 4.0f}) {
        slider->setValue(value);
        fire->t = -10; // no cooldown between the cases
        actionCam->setActive(false);
        fire->fireRocket();
        SceneObject* r = rocket();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(actionCam->activeSelf());
        // One step lets the launch show up in the body's velocity, and it also adds one step of
        // gravity, which the second check expects.
        e.frame(0.02);
        const Vec3 v = r->getComponent<RigidBody>()->velocity();
        // The barrel is level, so the whole launch speed lies along z: slider 2.5 gives 32.5.
        EXPECT_FLOAT_EQ(v.z, 13 * value) << "slider " << value;
        EXPECT_FLOAT_EQ(v.y, -9.81f * 0.02f) << "slider " << value; // gravity alone: with no power it falls
        e.world().destroyImmediate(*r);
    }
}

TEST_F(FireTest, PredictedRangeFollowsTheFlatGroundFormula) {
    struct Case {
        float elevation;
        float value;
    };
    const Case cases[] = {{0, 1}, {45, 1}, {90, 1}, {45, 2}, {30, 3}, {60, 0.5f}, {45, 0}};
    for (const Case& c : cases) {
        elevate(c.elevation);
        slider->setValue(c.value);
        const double v = 13.0 * c.value, theta = c.elevation * 3.14159265358979 / 180;
        const double expected = v * v * std::sin(2 * theta) / 9.81;
        EXPECT_NEAR(fire->CalculateMaximumRange(), expected, 1e-4 * (1 + expected))
            << c.elevation << " degrees, slider " << c.value;
    }
    elevate(0);
    EXPECT_LT(fire->CalculateMaximumRange(), 1e-3f);
    elevate(90);
    EXPECT_LT(fire->CalculateMaximumRange(), 1e-3f);
    // Gravity comes from the physics world.
    elevate(45);
    slider->setValue(1);
    e.physics().setGravity({0, -4.905f, 0});
    EXPECT_NEAR(fire->CalculateMaximumRange(), 2 * 169 / 9.81, 1e-3);
}

TEST_F(FireTest, PredictedRangeMatchesARealFlightWithinOneStep) {
    // The rocket template is a mass-1 body without drag, and nothing is in its way: it lands
    // back at its launch height where the prediction says, give or take one step of travel.
    advanceTo(1);
    struct Case {
        float elevation;
        float value;
    };
    const Case cases[] = {{45, 1}, {45, 2.5f}, {30, 2}, {60, 1.5f}};
    for (const Case& c : cases) {
        elevate(c.elevation);
        slider->setValue(c.value);
        fire->t = -10;
        actionCam->setActive(false);
        const float predicted = fire->CalculateMaximumRange();
        fire->fireRocket();
        SceneObject* r = rocket();
        ASSERT_NE(r, nullptr);
        bool rose = false;
        for (int i = 0; i < 2000; ++i) {
            e.frame(0.02);
            const float y = r->transform().position().y;
            if (y > 0) rose = true;
            if (rose && y <= 0) break;
        }
        const Vec3 p = r->transform().position();
        const float stepTravel = r->getComponent<RigidBody>()->velocity().z * 0.02f;
        EXPECT_NEAR(p.z, predicted, stepTravel) << c.elevation << " degrees, slider " << c.value;
        EXPECT_NEAR(p.x, 0, 1e-4f);
        e.world().destroyImmediate(*r);
    }
}

TEST_F(FireTest, CooldownAndActionCameraGuard) {
    struct Case {
        const char* name;
        double first, second;
        bool camStillActive;
        std::size_t rockets;
        float t;
    };
    const Case cases[] = {
        {"before one second of game time", 0.5, 0.5, false, 0, 0},
        {"half a second later", 1, 1.5, false, 1, 1},
        {"exactly one second later", 1, 2, false, 2, 2},
        {"action camera still active", 1, 3, true, 1, 1},
    };
    for (const Case& c : cases) {
        Station fresh(true);
        fresh.advanceTo(c.first);
        fresh.fire->fireRocket();
        fresh.advanceTo(c.second);
        if (!c.camStillActive) fresh.actionCam->setActive(false);
        fresh.fire->fireRocket();
        EXPECT_EQ(fresh.rockets(), c.rockets) << c.name;
        EXPECT_EQ(fresh.fire->t, c.t) << c.name;
        if (c.camStillActive) {
            // The refusal left the cooldown alone: with the camera off it fires at once.
            fresh.actionCam->setActive(false);
            fresh.fire->fireRocket();
            EXPECT_EQ(fresh.rockets(), 2u) << c.name;
        }
    }
}

TEST_F(FireTest, RocketsAreRemovedSixteenSecondsAfterLaunch) {
    advanceTo(1);
    fire->fireRocket();
    // An ObjectRef can still be asked whether its object exists after the rocket is removed; a raw
    // pointer could not.
    ObjectRef r = rocket();
    // Launched at 1, the rocket is due to go at 17, so the two checks stand just before that
    // moment and on it.
    advanceTo(16.9);
    EXPECT_TRUE(r.exists());
    advanceTo(17.0);
    EXPECT_FALSE(r.exists());
}

TEST_F(FireTest, TopViewCameraHoversOverThePredictedImpact) {
    SceneObject& ground = e.world().createObject("Ground");
    // The box reaches from -100 to 100 along z, so the predicted impact at about 68.9 lies on it
    // and the ray has something to hit.
    ground.addComponent<BoxCollider>().setSize({100, 1, 200});
    ground.transform().setPosition({0, -0.5f, 0});
    elevate(45);
    slider->setValue(2);
    e.frame(0.02);
    const float range = fire->CalculateMaximumRange();
    EXPECT_FLOAT_EQ(cam->transform().localPosition().z, range);
    EXPECT_NEAR(cam->transform().localPosition().y, 20, 1e-4f);
    EXPECT_NEAR(fire->RayHitPoint.z, range, 1e-3f);
    EXPECT_NEAR(fire->RayHitPoint.y, 0, 1e-4f);
    // A lower power pulls it in.
    slider->setValue(1);
    e.frame(0.02);
    EXPECT_NEAR(cam->transform().localPosition().z, 169 / 9.81f, 1e-3f);
}

TEST_F(FireTest, TopViewCameraClimbsOneUnitAFrameWhileItsRayMisses) {
    // A terrain above the camera: seen from below it is not there.
    SceneObject& hill = e.world().createObject("Hill");
    // The position is the terrain's corner. With a size of 200 it spans -100 to 100 on both axes,
    // passes over the origin, and lies flat at y = 40.
    hill.transform().setPosition({-100, 40, -100});
    auto& terrain = hill.addComponent<TerrainCollider>();
    terrain.setSize({200, 1, 200});
    terrain.setHeights(2, 2, {0, 0, 0, 0});
    cam->transform().setLocalPosition({0, 35.5f, 0});
    // In each frame the ray is cast before the climb: from 39.5 it still misses and the camera
    // goes to 40.5. The next frame is the first to look from above 40.
    for (float y : {36.5f, 37.5f, 38.5f, 39.5f, 40.5f}) {
        e.frame(0.02);
        EXPECT_FLOAT_EQ(cam->transform().localPosition().y, y);
        EXPECT_TRUE(fire->RayHitPoint.exactlyEquals({})) << "kept until the first hit";
    }
    e.frame(0.02); // above the terrain now: it sees it
    EXPECT_NEAR(cam->transform().localPosition().y, 60, 1e-4f);
    EXPECT_NEAR(fire->RayHitPoint.y, 40, 1e-4f);
    const Vec3 seen = fire->RayHitPoint;
    // The hill goes; the camera climbs again from there and the last hit stays.
    e.world().destroyImmediate(hill);
    e.frame(0.02);
    e.frame(0.02);
    // Two missed frames add one unit each to the 60 reached above.
    EXPECT_NEAR(cam->transform().localPosition().y, 62, 1e-4f);
    EXPECT_TRUE(fire->RayHitPoint.exactlyEquals(seen));
}

TEST_F(FireWithoutPhysicsTest, WithoutPhysicsTheCameraOnlyClimbs) {
    for (int i = 1; i <= 3; ++i) {
        e.frame(0.02);
        EXPECT_FLOAT_EQ(cam->transform().localPosition().y, 30.0f + float(i));
    }
    EXPECT_TRUE(fire->RayHitPoint.exactlyEquals({}));
}

TEST_F(FireWithoutPhysicsTest, MissingTopViewCameraSkipsTheCameraWork) {
    fire->TopViewCam = nullptr;
    e.frame(0.02);
    EXPECT_FLOAT_EQ(cam->transform().localPosition().y, 30);
    fire->TopViewCam = &cam->transform();
    // The component still refers to the camera here, so this covers a reference whose object is
    // gone as well as the null one above.
    e.world().destroyImmediate(*cam);
    e.frame(0.02);
    EXPECT_TRUE(fire->RayHitPoint.exactlyEquals({}));
}

TEST_F(FireWithoutPhysicsTest, RadarToggleAndTapsThatCloseIt) {
    fire->Radar();
    EXPECT_TRUE(fire->RadarState);
    EXPECT_TRUE(radar->enabled());
    EXPECT_FALSE(canvas->activeSelf());
    fire->Radar();
    EXPECT_FALSE(fire->RadarState);
    EXPECT_FALSE(radar->enabled());
    EXPECT_TRUE(canvas->activeSelf());

    struct Case {
        bool aifire;
        bool closes;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        fire->aifire = c.aifire;
        fire->Radar();
        FrameInput tap;
        tap.pointers.push_back({0, PointerPhase::Began, {10, 10}});
        e.frame(0.02, tap);
        EXPECT_EQ(fire->RadarState, !c.closes) << "aifire " << c.aifire;
        EXPECT_EQ(canvas->activeSelf(), c.closes) << "aifire " << c.aifire;
        if (fire->RadarState) fire->Radar();
    }
    // A frame without a press leaves an open radar open.
    fire->aifire = false;
    fire->Radar();
    e.frame(0.02);
    EXPECT_TRUE(fire->RadarState);
}

TEST_F(FireWithoutPhysicsTest, PowerStepsOfATenthStayInTheSliderRange) {
    slider->setValue(3.85f);
    fire->PlusSlider();
    EXPECT_FLOAT_EQ(slider->value(), 3.95f);
    // A full step from 3.95 would give 4.05, so this one ends at the maximum, and another press
    // changes nothing. The lower end behaves alike: 0.05 goes to 0.
    fire->PlusSlider();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    fire->PlusSlider();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    slider->setValue(0.15f);
    fire->minusSlider();
    EXPECT_NEAR(slider->value(), 0.05f, 1e-6f);
    fire->minusSlider();
    EXPECT_FLOAT_EQ(slider->value(), 0);
}

} // namespace

// The scene must set what the station cannot work without; one destroyed in play stops the
// station's work, not the game.
TEST(FireRequired, AMissionWithoutARequiredFieldIsRefusedAtLoad) {
    std::ifstream in(std::string(SALVO_SOURCE_DIR) + "/assets/scenes/rocketsScene1.json");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (const char* field : {"FirePower", "Rocket", "FirePos", "Leveler"}) {
        const std::string key = std::string("\"") + field + "\": ";
        const std::size_t at = text.find(key, text.find("\"type\": \"Fire\","));
        ASSERT_NE(at, std::string::npos) << field;
        std::string cut = text;
        cut.replace(at + key.size(), cut.find_first_of(",\n", at) - at - key.size(), "null");

        std::unique_ptr<Engine> eOwner =
            withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
        Engine& e = *eOwner;
        SceneDesc desc;
        ASSERT_TRUE(parseScene(cut, "rocketsScene1.json", desc).ok()) << field;
        std::vector<SceneObject*> roots;
        const std::string err = SceneBuilder::buildScene(e.world(), desc, e.scenes().templates(), roots);
        EXPECT_EQ(err,
                  std::string("rocketsScene1.json: object \"Controller\": component \"Fire\": field \"") +
                      field + "\": required, but not set");
        EXPECT_TRUE(roots.empty()) << field;
    }
}

TEST_F(FireTest, APartDestroyedInPlayStopsOnlyTheWorkThatNeedsIt) {
    e.frame(0.5);
    e.frame(0.6);
    e.world().destroyImmediate(slider->object());
    fire->PlusSlider();
    EXPECT_EQ(fire->CalculateMaximumRange(), 0.0f);
    fire->fireRocket();
    e.frame(0.02);
    EXPECT_EQ(rockets(), 0u);
    EXPECT_GT(cam->transform().localPosition().y, 0.0f); // the camera work goes on
}
