// The advanced control scheme: firing the weapons pack's turrets once a target is placed,
// switching their guidance, and the settings choice that selects the scheme.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "artillery/ControlSwitch.h"
#include "artillery/FireController.h"
#include "common/RocketLaunch.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiText.h"
#include "flow/ControlSchemeToggle.h"
#include "hud/ActionCamera.h"
#include "packs/weapons/GuidanceDemoGui.h"
#include "packs/weapons/MouseClickController.h"
#include "packs/weapons/PackRocket.h"
#include "packs/weapons/PackRocketTube.h"
#include "packs/weapons/RocketTurret.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

class TestEnableCount : public Component {
public:
    int count = 0;
    void onEnable() override { ++count; }
};
ENGINE_COMPONENT(TestEnableCount) {}

class TestShotCount : public Component, public game::ShotWatcher {
public:
    int shots = 0;
    void shotFired() override { ++shots; }
    void volleyLaunched(SceneObject&, float, const Transform&) override {}
    void rocketLaunched(SceneObject&) override {}
    void rocketStruck(const SceneObject&, const game::Strike&) override {}
};
ENGINE_COMPONENT(TestShotCount) {}

void registerLocal(ComponentRegistry& r) {
    ENGINE_REGISTER(r, TestEnableCount);
    ENGINE_REGISTER(r, TestShotCount);
}

class FireControllerTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> eOwner = withGame(
        {.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets", .components = {registerLocal}});
    Engine& e = *eOwner;
    std::vector<packs::RocketTurret*> turrets;
    packs::MouseClickController* mouse = nullptr;
    game::FireController* fc = nullptr;
    SceneObject* marker = nullptr;
    SceneObject* actionCam = nullptr;
    TestShotCount* shots = nullptr;

    FireControllerTest() {
        e.setPhysics(makeBulletPhysics());
        SceneObject& ground = e.world().createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().setSize({400, 1, 400});
        // Straight down over (40, 0, 30): a tap in the middle of the screen lands there.
        SceneObject& cam = e.world().createObject("Main Camera");
        cam.transform().setPosition({40, 40, 30});
        cam.transform().setEulerAngles({90, 0, 0});
        cam.addComponent<Camera>();

        TemplateRef turret;
        EXPECT_EQ(e.scenes().templates().get("PackRocketTurret", turret), "");
        for (float x : {-6.0f, 0.0f, 6.0f})
            turrets.push_back(e.world()
                                  .instantiate(turret, {x, 0, 0}, Quat::identity())
                                  ->getComponent<packs::RocketTurret>());
        marker = &e.world().createObject("Marker");
        mouse = &e.world().createObject("MouseClick").addComponent<packs::MouseClickController>();
        mouse->TargetMarker = &marker->transform();
        actionCam = &e.world().createObject("ActionCam");
        actionCam->setActive(false);
        SceneObject& control = e.world().createObject("AdvancedControl");
        fc = &control.addComponent<game::FireController>();
        fc->actionCamera = actionCam;
        control.addComponent<packs::GuidanceDemoGui>();
        shots = &e.world().createObject("Stars").addComponent<TestShotCount>();
        e.frame(0.02);
    }

    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.02) e.frame(0.02);
    }
    // Pixel (640, 360) is the middle of the screen, which the camera set up above maps to (40, 0,
    // 30), well away from the three turrets.
    void tapTheGround() { ASSERT_TRUE(mouse->placeTarget({640, 360})); }
    // Waits until the listed turrets are aimed.
    void aim(std::initializer_list<int> which) {
        // Gives the turrets up to 300 frames of 0.02 s, which is 6 s of game time. The check comes
        // before the frame, so turrets that are already aimed cost no time.
        for (int i = 0; i < 300; ++i) {
            bool all = true;
            for (int k : which) all = all && turrets[k]->isAimingAtTarget();
            if (all) return;
            e.frame(0.02);
        }
        FAIL() << "turrets never aimed";
    }
    // Rockets each turret has launched so far: its empty tubes.
    std::vector<int> launched() const {
        std::vector<int> out;
        for (auto* t : turrets) {
            int n = 0;
            for (const auto& tube : t->tubes()) n += tube->isLoaded() ? 0 : 1;
            out.push_back(n);
        }
        return out;
    }
};

// Both links come from the frame run at the end of the fixture's constructor; nothing in the test
// or the fixture sets them.
TEST_F(FireControllerTest, FireFindsTheClickControllerAndItsTurretsAtTheStart) {
    EXPECT_EQ(fc->MouseController.get(), mouse);
    EXPECT_EQ(mouse->availableTurrets.size(), 3u);
}

TEST_F(FireControllerTest, NothingHappensBeforeTheFirstTapOnTheGround) {
    // The turrets already have a target of their own and are ready; the marker waits at the origin.
    SceneObject& elsewhere = e.world().createObject("Elsewhere");
    elsewhere.transform().setPosition({10, 0, 60});
    // Setting Target directly goes round the click controller. The turrets are then aimed and
    // loaded, which leaves the missing tap as the one reason for fire() to do nothing.
    for (auto* t : turrets) t->Target = &elsewhere.transform();
    aim({0, 1, 2});
    fc->fire();
    EXPECT_EQ(launched(), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(actionCam->activeSelf());

    tapTheGround();
    // Waits again after the tap, so that any turn towards the new spot is finished before the same
    // call is expected to launch.
    aim({0, 1, 2});
    fc->fire();
    EXPECT_EQ(launched(), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(actionCam->activeSelf());
}

TEST_F(FireControllerTest, NothingIsFiredWhileALaunchIsBeingWatched) {
    tapTheGround();
    aim({0, 1, 2});
    // Switched on by hand in place of a real launch. The turrets are loaded and aimed, so the
    // zeros below can come only from the camera guard.
    actionCam->setActive(true);
    fc->fire();
    EXPECT_EQ(launched(), (std::vector<int>{0, 0, 0}));
}

TEST_F(FireControllerTest, OnlyTurretsThatAreLoadedAndAimedAreAsked) {
    turrets[1]->TurnSpeed = 2; // a quarter of the way round after the others have settled
    tapTheGround();
    aim({0, 2});
    turrets[0]->Fire(); // its first tube is reloading now; its second would go if it were asked
    ASSERT_TRUE(turrets[0]->needsReloading());
    ASSERT_FALSE(turrets[1]->isAimingAtTarget());

    auto& switchedOn = actionCam->addComponent<TestEnableCount>();
    fc->fire();
    EXPECT_EQ(launched(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(switchedOn.count, 1);
    EXPECT_EQ(shots->shots, 1) << "two turrets at one press: one shot";
}

TEST_F(FireControllerTest, ASelectedTurretIsAskedAloneAndTheCameraStartsEvenIfItCannotFire) {
    struct Case {
        int selected;
        std::vector<int> launched;
        int shots;
    };
    const Case cases[] = {
        {1, {0, 0, 0}, 0}, // still turning: it launches nothing, and no shot is counted
        {2, {0, 0, 1}, 1}, // ready: only it goes, though the first is ready too
    };
    turrets[1]->TurnSpeed = 2;
    tapTheGround();
    aim({0, 2});
    for (const Case& c : cases) {
        actionCam->setActive(false);
        fc->SelectedTurret = turrets[c.selected];
        fc->fire();
        EXPECT_EQ(launched(), c.launched) << "selected " << c.selected;
        EXPECT_TRUE(actionCam->activeSelf()) << "selected " << c.selected;
        EXPECT_EQ(shots->shots, c.shots) << "selected " << c.selected;
    }
}

TEST_F(FireControllerTest, TwoGuidanceChangesRestoreEveryTurret) {
    // A mixed start separates flipping from setting: false, true, false must become true, false,
    // true. Giving all the turrets one common value would fail.
    turrets[1]->Homing = true;
    auto guidance = [&] {
        std::vector<bool> g;
        for (auto* t : turrets) g.push_back(t->Homing);
        return g;
    };
    fc->ChangeGuidanceType();
    EXPECT_EQ(guidance(), (std::vector<bool>{true, false, true}));
    fc->ChangeGuidanceType();
    EXPECT_EQ(guidance(), (std::vector<bool>{false, true, false}));
}

TEST_F(FireControllerTest, WithoutTurretsOrAClickControllerNothingIsAsked) {
    tapTheGround();
    aim({0, 1, 2});
    // A copy, not a reference, because the next line empties the original list and it has to be
    // put back afterwards.
    const auto all = mouse->availableTurrets;
    mouse->availableTurrets.clear();
    fc->fire();
    EXPECT_FALSE(actionCam->activeSelf());
    // With the turrets back, the null controller is the only thing missing in the second half.
    mouse->availableTurrets = all;
    fc->MouseController = nullptr;
    fc->fire();
    EXPECT_FALSE(actionCam->activeSelf());
    // Launches add up and no frame has run since, so one check at the end covers both calls.
    EXPECT_EQ(launched(), (std::vector<int>{0, 0, 0}));
}

// --- The scheme in its scene --------------------------------------------------------------

TEST(TurretPackScene, ATapAndTheFireButtonSendTheTurretsRocketsOffWithTheCameraFollowing) {
    std::unique_ptr<Engine> eOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/tests/turret-assets"});
    Engine& e = *eOwner;
    e.setPhysics(makeBulletPhysics());
    ASSERT_EQ(e.scenes().loadBuildList(), "");
    ASSERT_EQ(e.scenes().loadNow("TurretPack"), "");
    e.frame(1.0 / 60);
    auto* mouse = e.world().findComponent<packs::MouseClickController>();
    ASSERT_NE(mouse, nullptr);
    ASSERT_NE(mouse->targetLocation(), nullptr);
    EXPECT_TRUE(approxEqual(mouse->targetLocation()->position(), Vec3::zero()));

    FrameInput tap;
    tap.pointers.push_back({0, PointerPhase::Began, {760, 300}});
    e.frame(1.0 / 60, tap);
    EXPECT_FALSE(approxEqual(mouse->targetLocation()->position(), Vec3::zero()));
    for (int i = 0; i < 240; ++i) e.frame(1.0 / 60);

    SceneObject* button = e.world().findByPath("Canvas/FireButton");
    ASSERT_NE(button, nullptr);
    e.queueUiPress(button, true);
    e.frame(1.0 / 60);
    e.queueUiPress(button, false);
    e.frame(1.0 / 60);
    SceneObject* cam = e.world().findByPath("ActionCam");
    ASSERT_TRUE(cam->activeSelf());
    SceneObject* followed = cam->getComponent<game::ActionCamera>()->Trgt.get();
    ASSERT_NE(followed, nullptr);
    EXPECT_TRUE(followed->hasTag("Rocket"));
    ASSERT_NE(followed->getComponent<packs::PackRocket>(), nullptr);
    EXPECT_TRUE(followed->getComponent<packs::PackRocket>()->flying());
    EXPECT_FLOAT_EQ(e.clock().scale(), 0.5f);

    // The change button flips the middle turret back to ballistic rockets.
    auto* middle = e.world().findByPath("TurretMiddle")->getComponent<packs::RocketTurret>();
    ASSERT_TRUE(middle->Homing);
    SceneObject* change = e.world().findByPath("Canvas/ChangeButton");
    e.queueUiPress(change, true);
    e.frame(1.0 / 60);
    e.queueUiPress(change, false);
    e.frame(1.0 / 60);
    EXPECT_FALSE(middle->Homing);
}

// --- Choosing the scheme ------------------------------------------------------------------

TEST(ControlSchemeToggle, FlipsControlBetweenSimpleAndAdvancedAndSaysWhichIsSet) {
    struct Case {
        std::optional<int> stored;
        const char* shownFirst;
        int written;
        const char* shownAfter;
    };
    const Case cases[] = {
        {std::nullopt, "Controls: Simple", 2, "Controls: Advanced"},
        {1, "Controls: Simple", 2, "Controls: Advanced"},
        {2, "Controls: Advanced", 1, "Controls: Simple"},
        {0, "Controls: Advanced", 1, "Controls: Simple"}, // any value but 1 is the advanced scheme
    };
    for (const Case& c : cases) {
        std::unique_ptr<Engine> eOwner = withGame();
        Engine& e = *eOwner;
        if (c.stored) e.prefs().setInt("control", *c.stored);
        SceneObject& label = e.world().createObject("Label");
        auto& text = label.addComponent<UiText>();
        auto& toggle = e.world().createObject("Settings").addComponent<game::ControlSchemeToggle>();
        toggle.Label = &text;
        e.frame(0.02);
        EXPECT_EQ(text.text, c.shownFirst);
        toggle.ToggleControl();
        EXPECT_EQ(e.prefs().getInt("control", -1), c.written);
        EXPECT_EQ(text.text, c.shownAfter);

        // The next mission's switch shows the scheme just chosen.
        SceneObject& simple = e.world().createObject("SimpleControl");
        SceneObject& advanced = e.world().createObject("AdvancedControl");
        simple.setActive(false);
        advanced.setActive(false);
        SceneObject& sw = e.world().createObject("Switch");
        sw.setActive(false);
        auto& cs = sw.addComponent<game::ControlSwitch>();
        cs.SimpleControl = &simple;
        cs.AdvancedControl = &advanced;
        sw.setActive(true);
        EXPECT_EQ(advanced.activeSelf(), c.written != 1);
        EXPECT_EQ(simple.activeSelf(), c.written == 1);
    }
}

} // namespace
