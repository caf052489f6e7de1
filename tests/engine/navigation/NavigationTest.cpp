// Navigation: agents on the Recast mesh and with no mesh at all, obstacles, unreachable
// destinations, the mesh cache and the rebuild after a scene change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavBounds.h"
#include "engine/navigation/NavObstacle.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/recast/RecastNavigation.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/Scratch.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60;

using TempDir = testproc::ScratchDir;

float flatDistance(Vec3 a, Vec3 b) {
    return distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

// One engine with the Recast backend (or none), and a few ways to furnish it.
struct Yard {
    std::unique_ptr<Engine> eOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/tests/nav-assets"});
    Engine& e = *eOwner;

    Yard(bool realMesh, const TempDir& cache) {
        if (realMesh) e.setNavigation(makeRecastNavigation({.cacheDir = cache.path().string()}));
    }
    SceneObject& box(const char* name, Vec3 centre, Vec3 size) {
        SceneObject& o = e.world().createObject(name);
        o.transform().setPosition(centre);
        o.addComponent<BoxCollider>().setSize(size);
        return o;
    }
    // Ground whose top is at y = 0.
    SceneObject& ground(Vec3 centre, Vec3 size) {
        return box("Ground", {centre.x, -0.5f, centre.z}, {size.x, 1, size.z});
    }
    SceneObject& obstacle(const char* name, Vec3 centre, Vec3 size) {
        SceneObject& o = e.world().createObject(name);
        o.transform().setPosition(centre);
        o.addComponent<NavObstacle>().size = size;
        return o;
    }
    NavAgent& agent(Vec3 at, float speed = 4, float radius = 0.5f) {
        SceneObject& o = e.world().createObject("Agent");
        o.transform().setPosition(at);
        auto& a = o.addComponent<NavAgent>();
        a.speed = speed;
        a.radius = radius;
        return a;
    }
    // Frames until `done` holds (true) or `seconds` of game time pass (false).
    bool runUntil(const std::function<bool()>& done, double seconds,
                  const std::function<void()>& eachFrame = {}) {
        const double end = e.clock().nowPrecise() + seconds;
        while (e.clock().nowPrecise() < end) {
            e.frame(kDt);
            if (eachFrame) eachFrame();
            if (done()) return true;
        }
        return false;
    }
    void run(double seconds) {
        runUntil([] { return false; }, seconds);
    }
    float pathLength(Vec3 from, Vec3 to, Vec3* last = nullptr) {
        std::vector<Vec3> corners;
        if (!e.navigation().findPath(from, to, corners) || corners.empty()) return -1;
        float length = 0;
        for (std::size_t i = 1; i < corners.size(); ++i) length += distance(corners[i - 1], corners[i]);
        if (last) *last = corners.back();
        return length;
    }
};

bool settled(const NavAgent& a) {
    return a.hasPath() && a.velocity().length() < 0.01f;
}

class Navigation : public ::testing::Test {
protected:
    TempDir cache;
};

} // namespace

TEST_F(Navigation, AgentsDriveToTheirDestinationAtTheirSpeedTurningAtTheirRate) {
    for (bool realMesh : {false, true}) {
        SCOPED_TRACE(realMesh ? "Recast mesh" : "no mesh");
        Yard y(realMesh, cache);
        y.ground({0, 0, 0}, {40, 0, 40});
        NavAgent& a = y.agent({-10, 0, 0}, 5);
        a.angularSpeed = 90;
        a.stoppingDistance = 1;
        a.transform().setEulerAngles({0, -90, 0}); // facing away from where it is sent
        a.setDestination({10, 0, 0});
        Vec3 before = a.transform().position(), facing = a.transform().forward();
        float fastest = 0, sharpest = 0;
        const bool arrived =
            y.runUntil([&] { return settled(a); }, 20,
                       [&] {
                           const Vec3 p = a.transform().position(), f = a.transform().forward();
                           fastest = std::max(fastest, flatDistance(p, before) / float(kDt));
                           sharpest = std::max(sharpest, angleBetween(f, facing) / float(kDt));
                           before = p;
                           facing = f;
                       });
        ASSERT_TRUE(arrived);
        EXPECT_LE(fastest, 5 * 1.01f);
        EXPECT_LE(sharpest, 90 * 1.01f);
        EXPECT_GT(dot(a.transform().forward(), Vec3::right()), 0.99f);
        const float left = flatDistance(a.transform().position(), {10, 0, 0});
        EXPECT_NEAR(left, 1, realMesh ? 0.15f : 1e-4f);
        EXPECT_NEAR(a.remainingDistance(), left, 0.05f);
        EXPECT_NEAR(a.transform().position().y, 0, 1e-4f);
    }
}

TEST_F(Navigation, WithNoMeshAgentsKeepTheirHeightAndStopWhereTheyAreTold) {
    Yard y(false, cache);
    NavAgent& a = y.agent({0, 2, 0}, 6);
    a.setDestination({30, 50, 0});
    y.run(1);
    // One second at speed 6 is 6 units from a standing start. The tolerance is just over one frame
    // of travel (6/60 = 0.1), as the clock may let in a frame more or less.
    EXPECT_NEAR(a.transform().position().x, 6, 0.11f);
    // The destination lies at height 50, yet without a mesh only x and z are followed.
    EXPECT_EQ(a.transform().position().y, 2);
    a.stop();
    const Vec3 held = a.transform().position();
    y.run(1);
    EXPECT_TRUE(a.transform().position().exactlyEquals(held));
    EXPECT_TRUE(a.velocity().exactlyEquals(Vec3::zero()));
    a.resume();
    y.run(1);
    // The destination outlives the stop: resume() alone sends it on, with no second
    // setDestination().
    EXPECT_NEAR(a.transform().position().x, held.x + 6, 0.11f);
}

TEST_F(Navigation, AgentsGoAroundObstacles) {
    struct Case {
        const char* name;
        bool collider; // a solid wall; otherwise a volume marked in data over open ground
    };
    for (const Case& c : {Case{"wall collider", true}, Case{"marked volume", false}}) {
        SCOPED_TRACE(c.name);
        Yard y(true, cache);
        y.ground({0, 0, 0}, {120, 0, 40}); // three tiles: the way crosses from one to the next
        if (c.collider)
            y.box("Wall", {0, 1.5f, 0}, {2, 3, 16});
        else
            y.obstacle("Wall", {0, 1.5f, 0}, {2, 3, 16});
        y.e.navigation().rebuild(y.e.world());
        // Around either end of the wall: at least twice the way from the start to a corner.
        EXPECT_GT(y.pathLength({-10, 0, 0}, {10, 0, 0}), 2 * std::sqrt(9.0f * 9 + 8 * 8));

        NavAgent& a = y.agent({-10, 0, 0});
        a.setDestination({10, 0, 0});
        float deepest = -1e9f; // how far into the wall's footprint (plus half the clearance) it got
        const bool arrived =
            y.runUntil([&] { return settled(a); }, 30,
                       [&] {
                           const Vec3 p = a.transform().position();
                           deepest =
                               std::max(deepest, std::min(1.4f - std::fabs(p.x), 8.4f - std::fabs(p.z)));
                       });
        ASSERT_TRUE(arrived);
        EXPECT_LT(deepest, 0);
        EXPECT_LT(flatDistance(a.transform().position(), {10, 0, 0}), 0.2f);
    }
}

TEST_F(Navigation, UnreachableDestinationsLeadToTheNearestReachablePoint) {
    // Ground from x = -60 to 0 (two tiles), a separate ground from 6 to 26, and an obstacle
    // over x = -12..-8, z = 3..9. The mesh keeps 0.8 clear of edges and obstacles.
    struct Case {
        const char* name;
        Vec3 destination, expected;
        float tolerance;
    };
    // The expected points are the edges moved in by the clearance: 0 - 0.8 = -0.8 on the near
    // ground, and -60 + 0.8 = -59.2 at the far end. Inside the obstacle, x = -9 is 1 from the side
    // at -8 but 3 from the others, so the way out is to -8 + 0.8 = -7.2.
    const Case cases[] = {
        {"on another island", {16, 0, 0}, {-0.8f, 0, 0}, 0.45f},
        {"inside an obstacle", {-9, 0, 6}, {-7.2f, 0, 6}, 0.45f},
        {"high in the air", {-5, 40, 5}, {-5, 0, 5}, 0.15f},
        {"off the edge of the world", {-100, 0, -5}, {-59.2f, 0, -5}, 0.45f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Yard y(true, cache);
        y.ground({-30, 0, 0}, {60, 0, 20});
        y.ground({16, 0, 0}, {20, 0, 20});
        y.obstacle("Block", {-10, 1.5f, 6}, {4, 3, 6});
        NavAgent& a = y.agent({-45, 0, -5}, 8);
        a.setDestination(c.destination);
        ASSERT_TRUE(y.runUntil([&] { return settled(a); }, 30));
        // Height counts here, so the case in the air must end on the ground and not merely below
        // its target.
        EXPECT_LT(distance(a.transform().position(), c.expected), c.tolerance);
        Vec3 end;
        // A direct path query must end at the same point as the agent that was driven there.
        ASSERT_GT(y.pathLength({-45, 0, -5}, c.destination, &end), 0);
        EXPECT_LT(distance(end, c.expected), c.tolerance);
    }
}

TEST_F(Navigation, StopBrakesAndHoldsUntilResumedAndAMoveByHandIsKept) {
    Yard y(true, cache);
    y.ground({0, 0, 0}, {40, 0, 40});
    NavAgent& a = y.agent({-15, 0, 0}, 4);
    a.acceleration = 8;
    a.setDestination({15, 0, 0});
    // At acceleration 8 the agent needs half a second to reach speed 4, so after two seconds it is
    // at full speed when told to stop.
    y.run(2);
    const Vec3 atStop = a.transform().position();
    a.stop();
    y.run(1);
    // Braking from 4 at 8 takes half a second, so after one second it stands. The next second
    // shows that it stays there.
    const Vec3 held = a.transform().position();
    y.run(1);
    EXPECT_TRUE(a.isStopped());
    EXPECT_LT(distance(a.transform().position(), held), 1e-3f);
    // The braking distance is v²/2a = 16/16 = 1, with 0.1 to spare.
    EXPECT_LT(distance(held, atStop), 4.0f * 4 / (2 * 8) + 0.1f); // braked at its acceleration
    EXPECT_TRUE(a.hasPath());
    // The ground is open, so the path left is a straight line and its length equals the flat
    // distance.
    EXPECT_NEAR(a.remainingDistance(), flatDistance(held, {15, 0, 0}), 0.05f);

    a.transform().setPosition({held.x, 0, 8}); // moved by hand: it stays moved
    y.run(1);
    EXPECT_LT(flatDistance(a.transform().position(), {held.x, 0, 8}), 0.05f);

    a.resume();
    ASSERT_TRUE(y.runUntil([&] { return settled(a); }, 20));
    EXPECT_LT(flatDistance(a.transform().position(), {15, 0, 0}), 0.2f);
}

TEST_F(Navigation, AgentsFollowTheTerrainSurface) {
    Yard y(true, cache);
    constexpr int n = 41;
    constexpr float side = 40, rise = 3;
    std::vector<float> heights;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            heights.push_back(0.5f + 0.5f * std::sin(float(i) * 0.25f) * std::cos(float(j) * 0.2f));
    SceneObject& hills = y.e.world().createObject("Hills");
    hills.transform().setPosition({-20, 0, -20});
    auto& t = hills.addComponent<TerrainCollider>();
    t.setSize({side, rise, side});
    t.setHeights(n, n, heights);
    // The height of the terrain's own triangles at a world point.
    auto surface = [&](Vec3 p) {
        const float x = p.x + 20, z = p.z + 20;
        const int i = std::min(int(x), n - 2), j = std::min(int(z), n - 2);
        const float u = x - float(i), v = z - float(j);
        auto h = [&](int a, int b) { return t.sampleHeight(a, b); };
        return v >= u ? h(i, j) + v * (h(i, j + 1) - h(i, j)) + u * (h(i + 1, j + 1) - h(i, j + 1))
                      : h(i, j) + u * (h(i + 1, j) - h(i, j)) + v * (h(i + 1, j + 1) - h(i + 1, j));
    };
    NavAgent& a = y.agent({-15, 5, -15});
    a.setDestination({15, 0, 15});
    float worst = 0;
    const bool arrived = y.runUntil([&] { return settled(a); }, 30,
                                    [&] {
                                        worst = std::max(worst, std::fabs(a.transform().position().y -
                                                                          surface(a.transform().position())));
                                    });
    ASSERT_TRUE(arrived);
    EXPECT_LT(flatDistance(a.transform().position(), {15, 0, 15}), 0.2f);
    EXPECT_LT(worst, 1e-3f);
}

TEST_F(Navigation, ACrowdOutgrowingItsRoomAndLosingMembersStillArrives) {
    Yard y(true, cache);
    y.ground({0, 0, 0}, {40, 0, 44});
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 40; ++i) {
        NavAgent& a = y.agent({-15, 0, float(i) - 19.5f}, 5, 0.3f);
        a.setDestination({15, 0, float(i) - 19.5f});
        agents.push_back(&a);
    }
    y.run(1);
    for (int i : {3, 17, 39}) y.e.world().destroy(agents[std::size_t(i)]->object());
    agents[20]->object().setActive(false);
    y.run(1);
    agents[20]->object().setActive(true);
    y.run(15);
    for (int i = 0; i < 40; ++i) {
        if (i == 3 || i == 17 || i == 39) continue;
        SCOPED_TRACE(i);
        EXPECT_LT(flatDistance(agents[std::size_t(i)]->transform().position(), {15, 0, float(i) - 19.5f}),
                  0.6f);
    }
}

TEST_F(Navigation, AnUnchangedSceneLoadsItsMeshFromTheCache) {
    // Each call makes a whole new engine, so the cache directory is all that passes from one build
    // to the next. The path is measured inside, while the engine still lives.
    auto build = [&](Vec3 wall, float* length = nullptr) {
        Yard y(true, cache);
        y.ground({0, 0, 0}, {120, 0, 40});
        y.obstacle("Wall", wall, {2, 3, 16});
        y.e.navigation().rebuild(y.e.world());
        if (length) *length = y.pathLength({-10, 0, 0}, {10, 0, 0});
        return y.e.navigation().lastBuild();
    };
    float builtLength = 0, loadedLength = 0;
    const NavBuildReport first = build({0, 1.5f, 0}, &builtLength);
    ASSERT_TRUE(first.hasMesh);
    EXPECT_FALSE(first.fromCache);

    const NavBuildReport again = build({0, 1.5f, 0}, &loadedLength);
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(again.key, first.key);
    EXPECT_EQ(again.polygons, first.polygons);
    // The loaded mesh must also answer queries as the built one did, not just match it in key and
    // polygon count.
    EXPECT_FLOAT_EQ(loadedLength, builtLength);

    // The wall's position is part of the key, so moving it by 3 leaves the stored mesh unused.
    const NavBuildReport moved = build({3, 1.5f, 0});
    EXPECT_FALSE(moved.fromCache);
    EXPECT_NE(moved.key, first.key);

    // Damaged files are noticed, built again and replaced.
    for (const auto& f : std::filesystem::directory_iterator(cache.path())) {
        // Opened for reading and writing, so the file keeps its length and only eight bytes in the
        // middle change. Opening it for writing alone would empty it, which is another kind of
        // damage.
        std::fstream io(f.path(), std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(std::streamoff(std::filesystem::file_size(f.path()) / 2));
        io.write("garbage!", 8);
    }
    LogCapture logs;
    const NavBuildReport repaired = build({0, 1.5f, 0});
    EXPECT_FALSE(repaired.fromCache);
    EXPECT_TRUE(repaired.hasMesh);
    EXPECT_TRUE(logs.contains("damaged"));
    // A load from the cache here proves that the repaired mesh was written back over the damaged
    // file.
    EXPECT_TRUE(build({0, 1.5f, 0}).fromCache);
}

TEST_F(Navigation, BoundsLimitTheMeshAndAgentsStopAtTheirEdge) {
    // Ground from x = -100 to 100; bounds over x = -80..-20 only.
    auto build = [&](Yard& y, bool bounded, float boundsX = -50) {
        y.ground({0, 0, 0}, {200, 0, 40});
        if (bounded) {
            SceneObject& b = y.e.world().createObject("Battlefield");
            b.transform().setPosition({boundsX, 0, 0});
            b.addComponent<NavBounds>().size = {60, 20, 60};
        }
        y.e.navigation().rebuild(y.e.world());
        return y.e.navigation().lastBuild();
    };
    Yard whole(true, cache), part(true, cache), moved(true, cache);
    const NavBuildReport all = build(whole, false), some = build(part, true),
                         shifted = build(moved, true, -40);
    ASSERT_TRUE(some.hasMesh);
    EXPECT_NE(some.key, all.key);
    EXPECT_NE(shifted.key, some.key);
    EXPECT_FALSE(shifted.fromCache);

    Vec3 at;
    EXPECT_TRUE(part.e.navigation().samplePosition({-50, 0, 0}, 1, at));
    EXPECT_FALSE(part.e.navigation().samplePosition({0, 0, 0}, 5, at));
    EXPECT_TRUE(whole.e.navigation().samplePosition({0, 0, 0}, 1, at));

    NavAgent& a = part.agent({-60, 0, 0}, 8);
    a.setDestination({60, 0, 0});
    ASSERT_TRUE(part.runUntil([&] { return settled(a); }, 30));
    EXPECT_NEAR(a.transform().position().x, -20.8f, 0.5f);
}

TEST_F(Navigation, ASceneWithAgentsGetsItsMeshAsItLoadsNotInItsFirstFrame) {
    Yard y(true, cache);
    ASSERT_EQ(y.e.scenes().loadBuildList(), "");
    const NavigationWorld& nav = y.e.navigation();
    ASSERT_EQ(y.e.scenes().loadNow("PatrolYard"), "");
    EXPECT_EQ(nav.lastBuild().builds, 1);
    y.e.frame(kDt);
    ASSERT_EQ(nav.lastBuild().builds, 1) << "the first frame builds nothing more";
    EXPECT_FALSE(nav.lastBuild().fromCache);
    const std::uint64_t yard = nav.lastBuild().key;

    ASSERT_EQ(y.e.scenes().loadNow("NavHills"), "");
    y.e.frame(kDt);
    EXPECT_EQ(nav.lastBuild().builds, 2);
    EXPECT_NE(nav.lastBuild().key, yard);
    // The jeep stands on the hillside where it was put: the terrain is 0.6 high there.
    EXPECT_NEAR(y.e.world().findByName("Jeep")->transform().position().y, 0.6f, 1e-3f);

    for (int i = 0; i < 2; ++i) { // another scene, then the same scene again
        ASSERT_EQ(y.e.scenes().loadNow("PatrolYard"), "");
        y.e.frame(kDt);
        EXPECT_EQ(nav.lastBuild().builds, 3 + i);
        EXPECT_EQ(nav.lastBuild().key, yard);
        EXPECT_TRUE(nav.lastBuild().fromCache);
    }

    ASSERT_EQ(y.e.scenes().loadNow("NavBare"), ""); // no agents: no mesh wanted
    y.run(0.5);
    EXPECT_EQ(nav.lastBuild().builds, 4);
}
