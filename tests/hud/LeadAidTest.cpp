// The lead aid against the missions' own patrols, driven by navigation as in play: the marker
// stands where the patrol aimed at will be when a rocket fired now comes down.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/Fire.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAgent.h"
#include "hud/LeadAid.h"
#include "targets/patrolBehaviour.h"
#include "tools/gunner/MissionRig.h"

using namespace engine;

namespace {

const std::string kAssets = std::string(SALVO_SOURCE_DIR) + "/assets";

float flat(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(LeadAidSums, FlightTimeAndWhereAPatrolIsThen) {
    // 45 degrees at 20 m/s, landing at the launch height: 2 v sin(45) / g.
    EXPECT_NEAR(game::LeadAid::flightTime(20, 0.7853982f, 0, 9.81f), 2.8832f, 1e-3f);
    // Level from 4.905 m: one second of fall.
    EXPECT_NEAR(game::LeadAid::flightTime(10, 0, 4.905f, 9.81f), 1.0f, 1e-4f);
    EXPECT_EQ(game::LeadAid::flightTime(5, 0.2f, -20, 9.81f), 0.0f) << "never comes down there";
    struct Case {
        Vec3 velocity;
        float seconds, remaining;
        Vec3 at;
    } cases[] = {
        {{2, 0, 0}, 5, 100, {10, 0, 0}},                                     // its pace over the flight
        {{2, 0, 0}, 5, 6, {6, 0, 0}},                                        // halts at its waypoint
        {{0, 0, -1.5f}, 4, 100, {0, 0, -6}}, {{0, 3, 0}, 4, 100, {0, 0, 0}}, // climbing is no headway
        {{2, 0, 0}, 5, -1, {0, 0, 0}},                                       // already there
    };
    for (const Case& c : cases) {
        const Vec3 p = game::LeadAid::ahead({0, 0, 0}, c.velocity, c.seconds, c.remaining);
        EXPECT_NEAR(p.x, c.at.x, 1e-4f);
        EXPECT_NEAR(p.z, c.at.z, 1e-4f);
    }
}

struct Battle {
    explicit Battle(int mission, int setting = -1) {
        if (setting >= 0) rig.engine().prefs().setInt("leadAid", setting);
        EXPECT_EQ(rig.load(mission), "");
        rig.frame();
        aid = rig.engine().world().findComponent<game::LeadAid>();
        fire = rig.engine().world().findWithTag("Controller")->getComponent<game::Fire>();
    }
    // A patrol under way, after up to `seconds` of play.
    game::patrolBehaviour* moving(double seconds) {
        std::vector<game::patrolBehaviour*> all;
        for (int i = 0; i < int(seconds * 60); ++i) {
            rig.frame();
            rig.engine().world().findComponents(all);
            for (game::patrolBehaviour* p : all)
                if (p->navAgent && p->navAgent->velocity().length() > 1.5f) return p;
        }
        return nullptr;
    }
    bool shown() const { return aid->marker() && aid->marker()->activeInHierarchy(); }

    gunner::MissionRig rig{kAssets, 1};
    game::LeadAid* aid = nullptr;
    game::Fire* fire = nullptr;
};

TEST(LeadAid, MarksWhereTheAimedAtPatrolWillBeWhenTheRocketLands) {
    Battle b(2);
    ASSERT_TRUE(b.aid && b.aid->on()) << "on by default in mission 2";
    game::patrolBehaviour* patrol = b.moving(20);
    ASSERT_TRUE(patrol);
    // The Target View's point on the patrol (the station's own aiming stands still meanwhile).
    b.fire->aifire = true;
    const Vec3 at = patrol->object().transform().position();
    b.fire->RayHitPoint = at;
    b.rig.frame();
    ASSERT_TRUE(b.shown());
    EXPECT_TRUE(b.rig.engine().world().findByPath("HUD/TargetView/LeadHint")->activeInHierarchy());
    const Vec3 v = patrol->navAgent->velocity();
    const Vec3 lead = b.aid->marker()->transform().position() - patrol->object().transform().position();
    // Ahead along its motion, some metres: its pace of about 2 m/s over a flight of seconds.
    EXPECT_GT((lead.x * v.x + lead.z * v.z) / (v.length() * std::hypot(lead.x, lead.z)), 0.95f);
    EXPECT_GT(std::hypot(lead.x, lead.z), 3);
    EXPECT_LE(std::hypot(lead.x, lead.z), patrol->navAgent->remainingDistance() + 0.5f);

    // Hidden while the launch is watched, and while the aim is nowhere near a patrol.
    b.fire->ActionCam->setActive(true);
    b.rig.frame();
    EXPECT_FALSE(b.shown());
    EXPECT_FALSE(b.rig.engine().world().findByPath("HUD/TargetView/LeadHint")->activeInHierarchy());
    b.fire->ActionCam->setActive(false);
    b.fire->RayHitPoint = at + Vec3{0, 0, 80};
    b.rig.frame();
    EXPECT_FALSE(b.shown());
    b.fire->RayHitPoint = patrol->object().transform().position();
    b.rig.frame();
    EXPECT_TRUE(b.shown());
    EXPECT_LT(flat(b.aid->marker()->transform().position(), patrol->object().transform().position()), 20);
}

TEST(LeadAid, OnInTheFirstTwoMissionsUnlessThePlayerChose) {
    struct Case {
        int mission, setting;
        bool on;
    } cases[] = {{1, -1, true}, {2, -1, true}, {4, -1, false}, {4, 1, true}, {2, 0, false}};
    for (const Case& c : cases) {
        Battle b(c.mission, c.setting);
        ASSERT_TRUE(b.aid) << "mission " << c.mission;
        EXPECT_EQ(b.aid->on(), c.on) << "mission " << c.mission << ", setting " << c.setting;
    }
    // Off, nothing shows even on a patrol under way.
    Battle off(2, 0);
    game::patrolBehaviour* patrol = off.moving(20);
    ASSERT_TRUE(patrol);
    off.fire->aifire = true;
    off.fire->RayHitPoint = patrol->object().transform().position();
    off.rig.frame();
    EXPECT_FALSE(off.shown());
}

} // namespace
