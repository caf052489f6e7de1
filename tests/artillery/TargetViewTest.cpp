// The target view against the rockets themselves: on flat ground the point under its
// crosshair is where the rocket lands, for every gun, power and elevation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "artillery/Fire1.h"
#include "artillery/TopViewOrigin.h"
#include "common/Fire.h"
#include "common/RocketLaunch.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSlider.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

// Where the first rocket of each hand-aimed volley struck.
class FirstStrike : public Component, public game::ShotWatcher {
public:
    void volleyLaunched(SceneObject& rocket, float, const Transform&) override {
        first = rocket.ref();
        struck = false;
    }
    void rocketLaunched(SceneObject&) override {}
    void rocketStruck(const SceneObject& rocket, const game::Strike& s) override {
        if (first.get() != &rocket) return;
        point = s.point;
        struck = true;
    }
    ObjectRef first;
    Vec3 point;
    bool struck = false;
};
ENGINE_COMPONENT(FirstStrike) {}
void registerLocal(ComponentRegistry& r) {
    ENGINE_REGISTER(r, FirstStrike);
}

constexpr double kDt = 1.0 / 60;

// Mission 1 with the chosen gun and nothing on the field but the ground: its collider is the
// flat plane at height 0 that the missions' ground is.
struct Range {
    explicit Range(int gun) {
        e.prefs().setInt("gunnumber", gun);
        e.setPhysics(makeBulletPhysics());
        EXPECT_EQ(e.scenes().loadBuildList(), "");
        EXPECT_EQ(e.scenes().loadNow("rocketsScene1"), "");
        const std::vector<std::string> keep{"PlayerSettings", "Sun", "Ground",     "PlayerGun",
                                            "Controller",     "HUD", "controller", "ActionCam"};
        for (SceneObject* o : e.world().objects())
            if (!o->transform().parent() && std::find(keep.begin(), keep.end(), o->name()) == keep.end())
                e.world().destroy(*o);
        strikes = &e.world().createObject("Strikes").addComponent<FirstStrike>();
        e.frame(kDt);
        fire = e.world().findWithTag("Controller")->getComponent<game::Fire>();
        launcher = e.world().findByPath("PlayerGun/Gun" + std::to_string(gun))->getComponent<game::Fire1>();
    }
    // Pitches the cradle as the elevation buttons do, for `frames` frames.
    void pitch(int direction, int frames) {
        e.prefs().setInt("updown", direction);
        for (int i = 0; i < frames; ++i) e.frame(kDt);
        e.prefs().setInt("updown", 0);
    }
    float elevation() const { return std::asin(fire->FirePos->forward().y) * kRadToDeg; }

    std::unique_ptr<Engine> eOwner = withGame(
        {.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets", .components = {registerLocal}});
    Engine& e = *eOwner;
    game::Fire* fire = nullptr;
    game::Fire1* launcher = nullptr;
    FirstStrike* strikes = nullptr;
};

} // namespace

TEST(TargetView, ThePointUnderTheCrosshairIsWhereTheRocketLandsForEveryGunPowerAndElevation) {
    // Elevations: as built (40 degrees), lowered by 21.5 and raised by 21.5.
    const int pitches[] = {0, -1, 1};
    for (int gun = 1; gun <= 4; ++gun) {
        for (int pitch : pitches) {
            Range r(gun);
            if (pitch != 0) r.pitch(pitch, 14);
            const float elevation = r.elevation();
            for (float along : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) {
                r.fire->FirePower->setNormalizedValue(along);
                for (int i = 0; i < 3; ++i) r.e.frame(kDt); // the view settles over the new point
                const Vec3 predicted = r.fire->RayHitPoint;
                r.launcher->fireRocket();
                // The flight is physics in fixed steps, whatever the frame: long frames are as exact.
                for (int i = 0; i < 400 && !r.strikes->struck; ++i) r.e.frame(0.1);
                ASSERT_TRUE(r.strikes->struck) << "gun " << gun << " power " << along;
                const Vec3 hit = r.strikes->point;
                EXPECT_LT(std::hypot(hit.x - predicted.x, hit.z - predicted.z), 2.0f)
                    << "gun " << gun << ", elevation " << elevation << ", power "
                    << r.fire->FirePower->value() << ": predicted (" << predicted.x << ", " << predicted.z
                    << "), struck (" << hit.x << ", " << hit.z << ")";
                // The next launch waits for the action camera to hand back.
                for (int i = 0; i < 200 && r.fire->ActionCam->activeInHierarchy(); ++i) r.e.frame(0.1);
            }
        }
    }
}

TEST(TargetView, TheDescentBeyondTheFlatRangeIsThatOfABodyFallingFromTheLaunchHeight) {
    // Level launch from 4.905 m at 10 m/s: one second of fall, 10 m.
    EXPECT_NEAR(game::TopViewOrigin::descentDistance(10, 0, 4.905f, 9.81f), 10.0f, 1e-3f);
    // Launched from the height it lands at: nothing beyond the flat range.
    EXPECT_NEAR(game::TopViewOrigin::descentDistance(30, 0.7f, 0, 9.81f), 0.0f, 1e-4f);
    // Straight up: nothing ahead.
    EXPECT_NEAR(game::TopViewOrigin::descentDistance(30, 1.5707964f, 3, 9.81f), 0.0f, 1e-3f);
    // Landing above a height it never reaches, or with no gravity: no move at all.
    EXPECT_EQ(game::TopViewOrigin::descentDistance(5, 0.2f, -20, 9.81f), 0.0f);
    EXPECT_EQ(game::TopViewOrigin::descentDistance(5, 0.2f, 3, 0), 0.0f);
}
