// Choosing the gun at mission start, its volleys, its automatic mode, and the other aiming
// pieces: the GUI sliders and the swipe camera rig.
#include <gtest/gtest.h>

#include <string>

#include "artillery/Fire1.h"
#include "artillery/GunsActivator.h"
#include "artillery/Sliders.h"
#include "artillery/TouchController.h"
#include "common/Fire.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSlider.h"
#include "packs/TouchDispatcher.h"
#include "packs/aircombat/RadarOverlay.h"
#include "tests/support/GameAssetComponents.h"

using namespace engine;
using namespace game;

namespace {

class Guns : public ::testing::Test {
public:
    void SetUp() override { ASSERT_EQ(e.scenes().templates().get("TestBoom", rocket), ""); }
    void step(int n = 1, FrameInput in = {}) {
        for (int i = 0; i < n; ++i) e.frame(dt, i == 0 ? in : FrameInput{});
    }
    std::size_t rockets() { return e.world().findAllWithTag("TestExplosion").size(); }

    // A gun with `points` launch points, its launcher, slider and the action-camera object.
    Fire1& gun(const char* name, int points) {
        World& w = e.world();
        SceneObject& g = w.createObject(name);
        g.setActive(false);
        SceneObject& cradle = w.createObject("RocketCradle", &g.transform());
        SceneObject& tube = w.createObject("Launcher01", &cradle.transform());
        auto& f = g.addComponent<Fire1>();
        f.Rocket = rocket;
        f.FirePower = &w.createObject("slider").addComponent<UiSlider>();
        f.FirePower->setValue(0.5f);
        f.ActionCam = actionCam();
        for (int i = 0; i < points; ++i)
            f.FirePos.push_back(i == 0 ? &tube.transform() : &w.createObject("point").transform());
        return f;
    }
    SceneObject* actionCam() {
        if (!actionCam_) {
            actionCam_ = &e.world().createObject("ActionCam");
            actionCam_->setActive(false);
        }
        return actionCam_;
    }

    static constexpr double dt = 1.0 / 64;
    std::unique_ptr<Engine> eOwner = overGameAssets();
    Engine& e = *eOwner;
    TemplateRef rocket;
    SceneObject* actionCam_ = nullptr;
};

} // namespace

TEST_F(Guns, TheChosenGunIsSwitchedOnWiredAndAimedAt) {
    struct Case {
        std::optional<int> gunnumber;
        int active;
    };
    const Case cases[] = {{std::nullopt, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, -1}, {5, -1}};
    for (const Case& c : cases) {
        e.prefs().setBackend(nullptr); // a fresh store for each case
        if (c.gunnumber) e.prefs().setInt("gunnumber", *c.gunnumber);
        e.world().destroyAllExceptKept({});
        actionCam_ = nullptr;
        SceneObject& station = e.world().createObject("Station");
        station.setTag("Controller");
        auto& fire = station.addComponent<Fire>();
        fire.aifire = true;
        SceneObject& scenePos = e.world().createObject("ScenePos");
        fire.FirePos = &scenePos.transform();
        Fire1* guns[4] = {&gun("Gun1", 1), &gun("Gun3", 1), &gun("Gun5", 1), &gun("Gun7", 1)};
        auto& button = e.world().createObject("FireButton").addComponent<UiButton>();
        auto& act = e.world().createObject("Activator").addComponent<GunsActivator>();
        act.Gun1 = &guns[0]->object();
        act.Gun3 = &guns[1]->object();
        act.Gun5 = &guns[2]->object();
        act.Gun7 = &guns[3]->object();
        act.Fire = &button;
        step();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(guns[i]->object().activeSelf(), i == c.active) << i;
        EXPECT_EQ(button.onClick.listenerCount(), c.active >= 0 ? 1u : 0u);
        const Transform* expected = c.active >= 0
                                        ? guns[c.active]->object().transform().find("RocketCradle/Launcher01")
                                        : &scenePos.transform();
        EXPECT_EQ(fire.FirePos.get(), expected);
        if (c.active >= 0) {
            button.onClick.invoke();
            EXPECT_EQ(rockets(), 1u);
        }
    }
}

TEST_F(Guns, AVolleyLaunchesFromEveryPointAndWatchesOnce) {
    auto& g = gun("Gun", 4);
    g.object().setActive(true);
    step();
    g.fireRocket();
    EXPECT_EQ(rockets(), 4u);
    EXPECT_TRUE(actionCam()->activeSelf());
    g.fireRocket(); // held back while the action camera watches
    EXPECT_EQ(rockets(), 4u);
    // 16 s of frames plus one more, so the volley's lifetime has certainly run out.
    step(16 * 64 + 1);
    EXPECT_EQ(rockets(), 0u); // all gone within 16 s
    // With the camera off, the guard cannot be what stops the next call. An empty list of launch
    // points must launch nothing and leave the camera off.
    actionCam()->setActive(false);
    g.FirePos.clear();
    g.fireRocket();
    EXPECT_EQ(rockets(), 0u);
    EXPECT_FALSE(actionCam()->activeSelf());
}

TEST_F(Guns, AutomaticModeEngagesStrictlyInsideRangeAndSixtyDegrees) {
    struct Case {
        float distance;
        float degrees;
        bool engaged;
    };
    const Case cases[] = {
        {99.9f, 0, true}, {100, 0, false}, {50, 59.9f, true}, {50, 60, false}, {150, 10, false}};
    for (const Case& c : cases) {
        e.world().destroyAllExceptKept({});
        actionCam_ = nullptr;
        auto& g = gun("Gun", 1);
        g.object().setActive(true);
        g.aifire = true;
        g.maxdistance = 100;
        g.firepsos = &g.object().transform();
        SceneObject& target = e.world().createObject("target");
        const float rad = c.degrees * kDegToRad;
        target.transform().setPosition({c.distance * std::sin(rad), 0, c.distance * std::cos(rad)});
        g.targetpsos = {&target.transform()};
        step(2 * 64); // past fireRate from the start
        EXPECT_EQ(rockets() > 0, c.engaged) << c.distance << " at " << c.degrees;
        EXPECT_EQ(g.isAiFollow, c.engaged);
        EXPECT_FALSE(actionCam()->activeSelf()); // automatic volleys are not watched
    }
}

TEST_F(Guns, ThreeTargetsInRangeGiveOneVolleyPerFireRate) {
    auto& g = gun("Gun", 1);
    g.object().setActive(true);
    g.aifire = true;
    g.maxdistance = 100;
    g.firepsos = &g.object().transform();
    SceneObject& plane = e.world().createObject("plane");
    plane.transform().setPosition({0, 40, 80});
    g.plann = &plane;
    // Three targets stand within range at once, to show that the volley rate does not grow with
    // their number.
    for (int i = 0; i < 3; ++i) {
        SceneObject& t = e.world().createObject("target");
        t.transform().setPosition({float(i), 0, 30});
        g.targetpsos.push_back(&t.transform());
    }
    int volleys = 0;
    // Far enough in the past that the first volley passes the gap check below.
    float lastAt = -10;
    for (int i = 0; i < 6 * 64; ++i) {
        std::size_t before = rockets();
        // One frame at a time, so the clock read after a launch gives its time to within a frame.
        // Rockets live longer than these 6 s, so the count does not fall meanwhile.
        step();
        if (rockets() > before) {
            EXPECT_EQ(rockets() - before, 1u);
            EXPECT_GT(e.clock().now() - lastAt, g.fireRate);
            lastAt = e.clock().now();
            ++volleys;
        }
    }
    // The wait must be strictly longer than 1.5 s, so a fourth volley would come just after 6 s,
    // when the loop has ended.
    EXPECT_EQ(volleys, 3); // at about 1.5+, 3+ and 4.5+ s
    // Aimed straight at the aircraft.
    SceneObject* last = e.world().findAllWithTag("TestExplosion").back();
    // The gun stands at the origin, so the aircraft's position also serves as the direction
    // towards it.
    EXPECT_NEAR(angleBetween(last->transform().forward(), plane.transform().position()), 0, 0.1f);
}

TEST_F(Guns, ATapClosesTheRadarInAutomaticModeToo) {
    auto& g = gun("Gun", 1);
    g.object().setActive(true);
    g.aifire = true;
    SceneObject& player = e.world().createObject("Player");
    auto& radar = player.addComponent<aircombat::RadarOverlay>();
    radar.setEnabled(false);
    SceneObject& canvas = e.world().createObject("Canvas");
    g.Player = &player;
    g.Canvas = &canvas;
    g.Radar();
    EXPECT_TRUE(g.RadarState && radar.enabled() && !canvas.activeSelf());
    FrameInput tap;
    tap.pointers.push_back({0, PointerPhase::Began, {10, 10}});
    // Here the tap closes the radar although aifire is on, whereas the Fire component ignores a
    // tap in that mode.
    step(1, tap);
    EXPECT_FALSE(g.RadarState);
    EXPECT_FALSE(radar.enabled());
    EXPECT_TRUE(canvas.activeSelf());
    g.PlusSlider();
    // One step adds a tenth to the 0.5 set when the gun was built.
    EXPECT_FLOAT_EQ(g.FirePower->value(), 0.6f);
}

TEST_F(Guns, SliderMovesThePointerOnEveryGuiPass) {
    auto& s = e.world().createObject("sliders").addComponent<Sliders>();
    // A frame without a pointer must not end the search, since the object is created only
    // afterwards.
    step(); // finds no pointer, keeps looking
    SceneObject& pointer = e.world().createObject("Pointer");
    // The tag, in lower case, is what the slider searches by; the object's name differs.
    pointer.setTag("pointer");
    step();
    EXPECT_EQ(s.Pointer.get(), &pointer);
    EXPECT_EQ(pointer.transform().position().x, 0); // at 0 it stays
    s.horSliderValue = 4;
    step();
    EXPECT_FLOAT_EQ(pointer.transform().position().x, 16); // two passes (layout, repaint), +8 each
    // A finger at the slider's left end reads +4: one more pass for the event.
    s.horSliderValue = 0;
    FrameInput press;
    // Works out to pixel (13.8, 689) on a 1280 by 720 screen, just inside the slider's left end.
    press.pointers.push_back({1, PointerPhase::Began, {0.01f * 1280 + 1, 0.95f * 720 + 5}});
    float before = pointer.transform().position().x;
    step(1, press);
    EXPECT_NEAR(s.horSliderValue, 4, 0.05f);
    EXPECT_GT(pointer.transform().position().x - before, 0);
}

TEST_F(Guns, SwipesTurnTheRigAndMoveTheLookHeightWithinBounds) {
    SceneObject& pivot = e.world().createObject("Rig");
    SceneObject& cam = e.world().createObject("Cam", &pivot.transform());
    cam.transform().setLocalPosition({0, 2, -6});
    SceneObject& look = e.world().createObject("Look", &pivot.transform());
    auto& rig = pivot.addComponent<TouchController>();
    rig.CameraTransform = &cam.transform();
    rig.CameraLookAtTransform = &look.transform();
    step();
    EXPECT_EQ(rig.currentCameraHeight, 2);
    EXPECT_TRUE(packs::TouchDispatcher::instance(e.world()).simulateMouse);
    // Swipe right: −50 × frame time per move event.
    rig.Previous = {100, 100};
    rig.Moved2(0, {101, 100});
    EXPECT_NEAR(rig.cameraRotationEulers.y, -50 * dt, 1e-5f);
    // Look height 0.6 with a step of 0.16 (speed 10 at 1/64 s is 0.15625): down, down.
    rig.CameraLookHeightSpeed = 0.16f * 64;
    rig.currentCameraLookingHeight = 0.6f;
    rig.Previous = {100, 100};
    rig.Moved2(0, {100, 101});
    EXPECT_NEAR(rig.currentCameraLookingHeight, 0.44f, 1e-5f);
    rig.Moved2(0, {100, 102});
    EXPECT_FLOAT_EQ(rig.currentCameraLookingHeight, 0.5f);
    step();
    EXPECT_NEAR(pivot.transform().eulerAngles().y, 360 - 50 * dt,
                1e-3f); // the pivot turns in the physics tick
}
