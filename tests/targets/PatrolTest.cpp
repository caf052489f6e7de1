// Patrols: the first choice on the first frame, arrival within the radius, the waits of 2 or 3
// seconds, the destination given again every frame tick, and the ways a patrol ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/recast/RecastNavigation.h"
#include "engine/scene/SceneManager.h"
#include "targets/patrolBehaviour.h"
#include "tests/support/TestEngines.h"

using namespace engine;
using namespace game;

namespace {

constexpr double kDt = 1.0 / 60;

float flatDistance(Vec3 a, Vec3 b) {
    return distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

// One engine: with a real mesh, Recast over a flat 60 × 60 ground; without, agents go straight.
struct Field {
    std::unique_ptr<Engine> eOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/tests/nav-assets"});
    Engine& e = *eOwner;

    Field(bool realMesh, const std::filesystem::path& cache) {
        if (!realMesh) return;
        e.setNavigation(makeRecastNavigation({.cacheDir = cache.string()}));
        SceneObject& g = e.world().createObject("Ground");
        // The box is 1 high and centred at -0.5, which puts its top face at y = 0, the height of
        // the tank and of nearly all the waypoints.
        g.transform().setPosition({0, -0.5f, 0});
        g.addComponent<BoxCollider>().setSize({60, 1, 60});
    }
    Transform& waypoint(Vec3 at) {
        SceneObject& o = e.world().createObject("Waypoint");
        o.transform().setPosition(at);
        return o.transform();
    }
    // The tank stays at the origin where it is created, so a waypoint's coordinates give the drive
    // directly: {12, 0, 0} is 12 units away.
    patrolBehaviour& patroller(const std::vector<Transform*>& waypoints, int radius, float speed = 5) {
        SceneObject& o = e.world().createObject("Tank");
        auto& agent = o.addComponent<NavAgent>();
        agent.speed = speed;
        agent.acceleration = 20;
        auto& p = o.addComponent<patrolBehaviour>();
        for (Transform* w : waypoints) p.AllDestinations.emplace_back(w);
        p.navAgent = &agent;
        p.stopingDistance = radius;
        return p;
    }
    void run(double seconds, const std::function<void()>& eachFrame = {}) {
        // The 1e-9 absorbs rounding in the summed clock, so that run(1) takes 60 frames and not a
        // 61st.
        const double end = e.clock().nowPrecise() + seconds - 1e-9;
        while (e.clock().nowPrecise() < end) {
            e.frame(kDt);
            // Called after the frame, so it sees the state that frame left behind.
            if (eachFrame) eachFrame();
        }
    }
    // Frames until the patrol is waiting after an arrival; false if it is not within `seconds`.
    bool untilWaiting(const patrolBehaviour& p, double seconds) {
        const double end = e.clock().nowPrecise() + seconds;
        while (e.clock().nowPrecise() < end) {
            e.frame(kDt);
            // Both conditions are needed: before the first choice getInDestSelection is false as
            // well, but there is no current destination yet.
            if (p.currentDest.exists() && !p.getInDestSelection) return true;
        }
        return false;
    }
};

Vec3 at(const patrolBehaviour& p) {
    return p.transform().position();
}

class Patrol : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        cache = std::filesystem::temp_directory_path() /
                ("salvo-patrol-" + std::to_string(::getpid()) + "-" + info->name());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(cache, ec);
    }
    std::filesystem::path cache;
};

} // namespace

TEST_F(Patrol, OneWaypointIsReachedThenChosenAgainEvery2Or3SecondsWithoutMoving) {
    for (bool realMesh : {false, true}) {
        SCOPED_TRACE(realMesh ? "Recast mesh" : "no mesh");
        Field f(realMesh, cache);
        Transform& w = f.waypoint({12, 0, 0});
        patrolBehaviour& p = f.patroller({&w}, 2);
        EXPECT_FALSE(p.currentDest.exists()); // chosen by the first frame's delayed calls, not at creation
        f.e.frame(kDt);
        EXPECT_EQ(p.currentDest.get(), &w);
        EXPECT_TRUE(p.getInDestSelection);

        ASSERT_TRUE(f.untilWaiting(p, 5));
        EXPECT_LT(distance(at(p), w.position()), 2);
        // At speed 5 a frame covers at most 5 / 60, about 0.083 units, so a tank halted on first
        // coming within 2 is still far more than 1 away.
        EXPECT_GT(distance(at(p), w.position()), 1); // stopped short of the waypoint itself
        EXPECT_TRUE(p.navAgent->isStopped());
        f.run(1); // a real agent brakes to a halt
        const Vec3 rest = at(p);

        std::vector<double> choices;
        // Starts from the present state, so that only a change from waiting to selected is
        // recorded as a choice.
        bool was = p.getInDestSelection;
        f.run(30, [&] {
            if (p.getInDestSelection && !was) choices.push_back(f.e.clock().nowPrecise());
            was = p.getInDestSelection;
        });
        // The longest cycle is 3 s and one frame, about 3.017 s, and nine of those take 27.2 s of
        // the 30.
        ASSERT_GE(choices.size(), 9u);
        int twos = 0, threes = 0;
        for (std::size_t i = 1; i < choices.size(); ++i) {
            // Each choice is followed at the next frame tick by the arrival that files the next wait.
            const double wait = choices[i] - choices[i - 1] - kDt;
            // Half a frame, about 0.008 s, is the tolerance for either length. A wait of any other
            // length falls in neither count, and the sum checked after the loop then comes out
            // short.
            twos += std::fabs(wait - 2) < 0.5 * kDt;
            threes += std::fabs(wait - 3) < 0.5 * kDt;
        }
        EXPECT_EQ(twos + threes, int(choices.size()) - 1);
        EXPECT_GT(twos, 0);
        EXPECT_GT(threes, 0);
        // Each new choice is the same waypoint, already within the radius, so arrival follows
        // before the tank moves measurably.
        EXPECT_LT(distance(at(p), rest), 1e-3f);
    }
}

TEST_F(Patrol, AWaypointInTheAirIsNeverArrivedAt) {
    for (bool realMesh : {false, true}) {
        SCOPED_TRACE(realMesh ? "Recast mesh" : "no mesh");
        Field f(realMesh, cache);
        // Even from right below, the waypoint is 30 units away against a radius of 5, so this
        // fails if arrival ever ignores height.
        Transform& w = f.waypoint({8, 30, 3});
        patrolBehaviour& p = f.patroller({&w}, 5);
        // The spot under the waypoint is about 8.5 units off, less than 2 s of driving at full
        // speed 5; the remaining time shows that the tank stays unarrived there.
        f.run(20);
        EXPECT_TRUE(p.getInDestSelection);
        EXPECT_LT(flatDistance(at(p), w.position()), 0.3f); // right under it, as close as it gets
        EXPECT_FALSE(p.navAgent->isStopped());
        // The destination keeps the waypoint's full height and is not replaced by the reachable
        // point below it.
        EXPECT_TRUE(p.navAgent->destination().exactlyEquals(w.position()));
    }
}

TEST_F(Patrol, TheArrivalTickStopsTheObjectWhereItFirstIsWithinTheRadius) {
    struct Case {
        int radius;
        float speed;
    };
    for (const Case c : {Case{2, 5}, Case{3, 12}, Case{1, 0.5f}, Case{4, 30}}) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + ", speed " + std::to_string(c.speed));
        Field f(false, cache);
        Transform& w = f.waypoint({10, 0, 0});
        patrolBehaviour& p = f.patroller({&w}, c.radius, c.speed);
        bool inside = false;
        Vec3 first;
        // 10 / speed is the time for the 10 units to the waypoint: 20 s at speed 0.5. The other 5
        // s give a tank that failed to stop time to move on.
        f.run(10 / c.speed + 5, [&] {
            if (!inside && distance(at(p), w.position()) < float(c.radius)) {
                inside = true;
                first = at(p);
            }
        });
        ASSERT_TRUE(inside);
        const float short_ = distance(first, w.position());
        // One frame carries the tank at most speed / 60 past the edge of the radius. At speed 30
        // that is 0.5, so with radius 4 the first position inside is no nearer than about 3.5.
        EXPECT_GT(short_, float(c.radius) - c.speed * float(kDt) - 1e-3f);
        // Exact equality: the tank must halt in the very frame that brought it inside, with no
        // braking distance.
        EXPECT_TRUE(at(p).exactlyEquals(first));
    }
}

TEST_F(Patrol, AnEmptyListChoosesNothingAndNeverMoves) {
    Field f(false, cache);
    patrolBehaviour& p = f.patroller({}, 2);
    f.run(10);
    EXPECT_FALSE(p.currentDest.exists());
    // The flag is false here as it is during a wait; only the missing current destination tells
    // the two apart.
    EXPECT_FALSE(p.getInDestSelection);
    EXPECT_FALSE(p.navAgent->hasDestination());
    EXPECT_TRUE(at(p).exactlyEquals(Vec3::zero()));
}

TEST_F(Patrol, ADestroyedWaypointEndsThePatrolForGood) {
    struct Case {
        const char* name;
        std::vector<Vec3> waypoints;
        bool whileWaiting; // else on the way, one second after the start
        bool current;      // the waypoint destroyed is the one chosen, else another
    };
    const Case cases[] = {
        {"the current one, on the way", {{20, 0, 0}}, false, true},
        {"the only one, while waiting", {{5, 0, 0}}, true, true},
        {"another one, drawn later", {{8, 0, 0}, {-8, 0, 0}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f(false, cache);
        std::vector<Transform*> ws;
        for (Vec3 v : c.waypoints) ws.push_back(&f.waypoint(v));
        patrolBehaviour& p = f.patroller(ws, 2);
        if (c.whileWaiting)
            ASSERT_TRUE(f.untilWaiting(p, 10));
        else
            f.run(1);
        Transform* doomed = p.currentDest.get();
        if (!c.current)
            for (Transform* w : ws)
                if (w != doomed) doomed = w;
        const Vec3 lastSeen = doomed->position();
        f.e.world().destroy(doomed->object());
        f.run(40);

        EXPECT_FALSE(p.currentDest.exists());
        EXPECT_TRUE(p.getInDestSelection); // the last choice was made and never arrived at
        if (!c.whileWaiting) {             // it drives on to the destination it was last given
            EXPECT_LT(flatDistance(at(p), lastSeen), 1e-3f);
        }
        const Vec3 end = at(p);
        f.run(10);
        EXPECT_TRUE(at(p).exactlyEquals(end));
        EXPECT_FALSE(p.currentDest.exists());
    }
}

TEST_F(Patrol, ZeroStoppingDistanceDrivesToTheFirstWaypointAndKeepsFollowingIt) {
    Field f(false, cache);
    Transform& a = f.waypoint({10, 0, 0});
    Transform& b = f.waypoint({-10, 0, 6});
    // No distance is below 0, so even a tank standing exactly on the waypoint does not count as
    // within the radius.
    patrolBehaviour& p = f.patroller({&a, &b}, 0);
    f.run(20);
    Transform* chosen = p.currentDest.get();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(p.getInDestSelection);
    EXPECT_LT(flatDistance(at(p), chosen->position()), 1e-3f);
    f.run(30);
    EXPECT_EQ(p.currentDest.get(), chosen); // never arrives, so never chooses again
    // Moving the waypoint shows that its position is read again while driving. The 5 extra units
    // take little more than 1 s of the 3 s that follow.
    chosen->setPosition(chosen->position() + Vec3{0, 0, 5});
    f.run(3);
    EXPECT_LT(flatDistance(at(p), chosen->position()), 1e-3f);
    EXPECT_TRUE(p.getInDestSelection);
}

TEST_F(Patrol, PushedAwayWhileWaitingItGoesBackWithoutChoosingAgain) {
    Field f(false, cache);
    Transform& w = f.waypoint({6, 0, 0});
    patrolBehaviour& p = f.patroller({&w}, 2);
    ASSERT_TRUE(f.untilWaiting(p, 5));
    // Puts the tank 8 units from the waypoint, well outside the radius of 2, while the wait filed
    // on arrival is still running.
    p.transform().setPosition({6, 0, -8});
    int choices = 0;
    // False is the true state here, since untilWaiting returns only while getInDestSelection is
    // false.
    bool was = false;
    // Outlasts the longest wait of 3 s, yet ends before a second choice could come, which needs at
    // least 2 + 2 = 4 s.
    f.run(3.1, [&] {
        choices += p.getInDestSelection && !was;
        was = p.getInDestSelection;
    });
    EXPECT_EQ(choices, 1); // only the one filed on arrival
    // Nothing stops it on the way back (the arrival was handled), so it goes all the way.
    EXPECT_LT(flatDistance(at(p), w.position()), 1e-3f);
}

TEST_F(Patrol, ATankPatrolsBothSidesOfAWallOnTheRealMesh) {
    Field f(true, cache);
    ASSERT_EQ(f.e.scenes().loadBuildList(), "");
    ASSERT_EQ(f.e.scenes().loadNow("PatrolYard"), "");
    auto* p = f.e.world().findByName("Tank")->getComponent<patrolBehaviour>();
    ASSERT_TRUE(p);
    const Vec3 east = f.e.world().findByName("East")->transform().position();
    const Vec3 west = f.e.world().findByName("West")->transform().position();
    int arrivals = 0, eastward = 0;
    bool was = false, crossedWall = false;
    f.run(60, [&] {
        const Vec3 pos = at(*p);
        // Watches a rectangle of 2.8 by 16.8 around the origin. The |= keeps the result, so a
        // single frame inside it fails the test at the end.
        crossedWall |= std::fabs(pos.x) < 1.4f && std::fabs(pos.z) < 8.4f;
        const bool waiting = p->currentDest.exists() && !p->getInDestSelection;
        // Counts only the change into waiting; a wait of 2 s spans about 120 frames but is one
        // arrival.
        if (waiting && !was) {
            ++arrivals;
            const bool atEast = distance(pos, east) < 2, atWest = distance(pos, west) < 2;
            EXPECT_TRUE(atEast || atWest);
            eastward += atEast;
        }
        was = waiting;
    });
    EXPECT_FALSE(crossedWall);
    EXPECT_GE(arrivals, 4);
    EXPECT_GT(eastward, 0);
    // Every arrival was checked to be at East or West, so those not at East were at West, and both
    // sides must have been visited.
    EXPECT_GT(arrivals - eastward, 0);
}
