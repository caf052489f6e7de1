#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/bullet/BulletPhysics.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"

using namespace engine;

namespace {

// Every contact any TestContactLog hears, as "receiver<-other" (other "gone" once destroyed).
std::vector<std::string>& contactJournal() {
    // One list for the whole process, which is what keeps the order between receivers. It outlives
    // the tests, so the fixture empties it before each one.
    static std::vector<std::string> lines;
    return lines;
}

class TestContactLog : public Component {
public:
    std::vector<Contact> heard;
    std::function<void(TestContactLog&, const Contact&)> action;
    void onContact(const Contact& c) override {
        heard.push_back(c);
        // The other collider may already be destroyed when its contact arrives. The reference is
        // then empty and must be tested before its object is named.
        SceneObject* other = c.otherCollider ? &c.otherCollider->object() : nullptr;
        contactJournal().push_back(object().name() + "<-" + (other ? other->name() : "gone"));
        // Comes last because the action may destroy this very component; the contact and the names
        // are recorded by then.
        if (action) action(*this, c);
    }
};
ENGINE_COMPONENT(TestContactLog) {}
void registerContactLog(ComponentRegistry& r) {
    ENGINE_REGISTER(r, TestContactLog);
}

void expectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class PhysicsTest : public ::testing::Test {
protected:
    Engine e{EngineConfig{.seed = 1,
                          .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets",
                          .components = {registerContactLog}}};

    PhysicsTest() {
        e.setPhysics(makeBulletPhysics());
        contactJournal().clear();
    }
    // The engine is a member and goes down only after this body, so no test action can run while
    // the world is taken apart.
    ~PhysicsTest() override {
        for (SceneObject* o : e.world().objects())
            if (auto* log = o->getComponent<TestContactLog>()) log->action = nullptr;
    }

    // A collider without a body, which is what makes it static. Adding a RigidBody afterwards
    // turns it into a moving one, as the pusher test does.
    SceneObject& staticBox(const std::string& name, Vec3 pos, Vec3 size) {
        SceneObject& o = e.world().createObject(name);
        o.transform().setPosition(pos);
        o.addComponent<BoxCollider>().setSize(size);
        return o;
    }
    SceneObject& ground() { return staticBox("Ground", {0, -0.5f, 0}, {200, 1, 200}); }
    SceneObject& ball(const std::string& name, Vec3 pos, float radius = 0.5f, float mass = 1) {
        SceneObject& o = e.world().createObject(name);
        o.transform().setPosition(pos);
        o.addComponent<RigidBody>().setMass(mass);
        o.addComponent<SphereCollider>().setRadius(radius);
        return o;
    }
    RigidBody& body(SceneObject& o) { return *o.getComponent<RigidBody>(); }
    TestContactLog& listen(SceneObject& o) { return o.addComponent<TestContactLog>(); }
    // A frame of 0.02 is exactly one physics step, so a count of frames is also a count of steps.
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.02);
    }
    // A ray, or with `sightLines` set the same segment as a sight line (which skips triggers);
    // an unlimited one ends 1 km away.
    bool sightLines = false;
    // Lets one set of checks cover both kinds of query. Sight lines have no trigger option, so
    // asking for triggers in that mode fails the test.
    bool ray(Vec3 from, Vec3 dir, RaycastHit& hit, float maxDistance = kInfinity, bool triggers = false) {
        if (!sightLines) return e.physics().raycast(from, dir, hit, maxDistance, triggers);
        EXPECT_FALSE(triggers) << "sight lines skip triggers";
        // A sight line takes two end points, so the direction is brought to length 1 first;
        // otherwise its length would stretch the distance limit.
        return e.physics().sightLine(from, from + dir.normalized() * std::min(maxDistance, 1000.0f), hit);
    }
};

TEST_F(PhysicsTest, OneOffForceActsForExactlyOneStep) {
    struct Case {
        ForceMode mode;
        float amount;
        float mass;
        float speed;
        bool atOnce;
    };
    const Case cases[] = {
        {ForceMode::Force, 650, 1, 13, false},        {ForceMode::Force, 650, 2, 6.5f, false},
        {ForceMode::Acceleration, 650, 2, 13, false}, {ForceMode::Impulse, 13, 1, 13, true},
        {ForceMode::Impulse, 13, 2, 6.5f, true},      {ForceMode::VelocityChange, 13, 2, 13, true},
    };
    for (const Case& c : cases) {
        SceneObject& o = ball("b", {0, 0, 0}, 0.5f, c.mass);
        body(o).setUseGravity(false);
        body(o).addForce({0, 0, c.amount}, c.mode);
        EXPECT_FLOAT_EQ(body(o).velocity().z, c.atOnce ? c.speed : 0) << int(c.mode);
        frames(1);
        EXPECT_FLOAT_EQ(body(o).velocity().z, c.speed) << int(c.mode);
        frames(3); // the force is spent: no more speed
        EXPECT_FLOAT_EQ(body(o).velocity().z, c.speed) << int(c.mode);
        EXPECT_NEAR(o.transform().position().z, c.speed * 0.08f, 1e-4f);
        e.world().destroyImmediate(o);
    }
}

TEST_F(PhysicsTest, ForceGivenInAFrameWithoutAStepWaitsForTheNextStep) {
    SceneObject& o = ball("b", {0, 0, 0});
    body(o).setUseGravity(false);
    e.frame(0.01); // no step is due yet
    body(o).addForce({650, 0, 0});
    // 0.015 has passed in all, still short of a step, so the force must be kept and not dropped at
    // the end of the frame.
    e.frame(0.005);
    EXPECT_FLOAT_EQ(body(o).velocity().x, 0);
    e.frame(0.005); // the step falls due
    EXPECT_FLOAT_EQ(body(o).velocity().x, 13);
    frames(2);
    // The waiting force was used once; two further steps add nothing.
    EXPECT_FLOAT_EQ(body(o).velocity().x, 13);
}

TEST_F(PhysicsTest, GravityIsAWorldVectorThatBodiesMayIgnore) {
    EXPECT_EQ(e.physics().gravity().y, -9.81f);
    SceneObject& falling = ball("falling", {0, 10, 0});
    SceneObject& floating = ball("floating", {5, 10, 0});
    body(floating).setUseGravity(false);
    frames(1);
    EXPECT_FLOAT_EQ(body(falling).velocity().y, -9.81f * 0.02f);
    EXPECT_FLOAT_EQ(body(floating).velocity().y, 0);
    // Replaces the old gravity for bodies that already exist, not just for new ones.
    e.physics().setGravity({0, 0, -2});
    frames(1);
    EXPECT_FLOAT_EQ(body(falling).velocity().z, -2 * 0.02f);
    EXPECT_FLOAT_EQ(body(floating).velocity().z, 0);
    body(floating).setUseGravity(true);
    frames(1);
    // One step's worth only: the steps it spent ignoring gravity are not made up for.
    EXPECT_FLOAT_EQ(body(floating).velocity().z, -2 * 0.02f);
}

TEST_F(PhysicsTest, DragDividesSpeedEachStep) {
    for (float drag : {0.0f, 1.0f, 10.0f}) {
        SceneObject& o = ball("b", {0, 0, 0});
        body(o).setUseGravity(false);
        body(o).setDrag(drag);
        body(o).setVelocity({0, 0, 10});
        frames(2);
        // Each step divides the speed by 1 + drag × 0.02. With drag 10 that is 1.2, so two steps
        // take 10 down to 10 / 1.44, about 6.94.
        const float per = 1 / (1 + drag * 0.02f);
        EXPECT_NEAR(body(o).velocity().z, 10 * per * per, 1e-4f) << "drag " << drag;
        e.world().destroyImmediate(o);
    }
}

TEST_F(PhysicsTest, DynamicBodyDrivesItsObjectAndAHandMoveTeleportsIt) {
    ground();
    SceneObject& o = ball("b", {0, 3, 0});
    // Three seconds, ample for a fall of 2.5, so the ball rests with its centre one radius above
    // the ground.
    frames(150);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.03f);
    o.transform().setPosition({20, 5, 0});
    frames(1);
    EXPECT_NEAR(o.transform().position().x, 20, 1e-4f);
    // The simulation goes on from the new place: a single step of gravity lowers it by about
    // 0.004. Had the body kept its old position, the ball would be back near the ground.
    EXPECT_LT(o.transform().position().y, 5);
    EXPECT_GT(o.transform().position().y, 4.9f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsObjectAndPushesDynamicOnes) {
    ground();
    SceneObject& pusher = staticBox("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
    RigidBody& kb = pusher.addComponent<RigidBody>();
    // A kinematic body takes its position from its object and is not driven by forces, so the test
    // moves it by hand below.
    kb.setKinematic(true);
    SceneObject& o = ball("b", {0, 0.5f, 0});
    frames(5);
    for (int i = 0; i < 100; ++i) {
        pusher.transform().translate({0.05f, 0, 0});
        frames(1);
    }
    // Not moved by the simulation: exactly where the hand put it.
    expectNear(pusher.transform().position(), {3, 0.5f, 0}, 1e-4f);
    // The pusher ends with its front face at 3.5, so the ball must have been carried along ahead
    // of it.
    EXPECT_GT(o.transform().position().x, 3.4f);
    // The speed is worked out from the hand moves: 0.05 / 0.02 = 2.5.
    EXPECT_NEAR(kb.velocity().x, 2.5f, 0.01f); // 0.05 a step
}

TEST_F(PhysicsTest, StaticColliderMovesWithItsObject) {
    SceneObject& box = staticBox("Box", {0, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(ray({0, 10, 0}, {0, -1, 0}, hit));
    box.transform().setPosition({5, 0, 0});
    frames(1);
    // The old place must be empty as well as the new one filled, or the shape would have been
    // copied rather than moved.
    EXPECT_FALSE(ray({0, 10, 0}, {0, -1, 0}, hit));
    ASSERT_TRUE(ray({5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
}

TEST_F(PhysicsTest, RaysFindEachShapeWhereItIs) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> make;
        Vec3 from;
        Vec3 dir;
        Vec3 point;
        Vec3 normal;
    };
    const Case cases[] = {
        {"box",
         [](SceneObject& o) {
             o.addComponent<BoxCollider>().setSize({2, 4, 2});
         },
         {0.5f, 10, 0.5f},
         {0, -1, 0},
         {0.5f, 2, 0.5f},
         {0, 1, 0}},
        {"box with centre",
         [](SceneObject& o) {
             auto& b = o.addComponent<BoxCollider>();
             b.setCenter({3, 0, 0});
         },
         {3, 10, 0},
         {0, -1, 0},
         {3, 0.5f, 0},
         {0, 1, 0}},
        {"scaled box",
         [](SceneObject& o) {
             o.transform().setLocalScale({1, 3, 1});
             o.addComponent<BoxCollider>().setCenter({0, 1, 0});
         },
         {0, 10, 0},
         {0, -1, 0},
         {0, 4.5f, 0},
         {0, 1, 0}},
        {"rotated box",
         [](SceneObject& o) {
             o.transform().setRotation(Quat::euler(0, 45, 0));
             o.addComponent<BoxCollider>().setSize({2, 2, 2});
         },
         {-10, 0, 0.5f},
         {1, 0, 0},
         {-0.91421f, 0, 0.5f},
         {-0.7071f, 0, 0.7071f}},
        {"sphere",
         [](SceneObject& o) { o.addComponent<SphereCollider>().setRadius(2); },
         {0, 0, -10},
         {0, 0, 1},
         {0, 0, -2},
         {0, 0, -1}},
        {"capsule along z",
         [](SceneObject& o) {
             auto& c = o.addComponent<CapsuleCollider>();
             c.setRadius(0.5f);
             c.setHeight(4);
             c.setDirection(2);
         },
         {0, 0, -10},
         {0, 0, 1},
         {0, 0, -2},
         {0, 0, -1}},
        {"capsule side",
         [](SceneObject& o) { o.addComponent<CapsuleCollider>(); },
         {10, 0.3f, 0},
         {-1, 0, 0},
         {0.5f, 0.3f, 0},
         {1, 0, 0}},
        {"mesh",
         [](SceneObject& o) {
             o.addComponent<MeshCollider>().setMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}},
                                                    {0, 1, 2, 0, 2, 3});
         },
         {1, 10, 2},
         {0, -1, 0},
         {1, 0, 2},
         {0, 1, 0}},
        {"terrain slope",
         [](SceneObject& o) {
             // Rises 1 unit per unit along +x over 10 × 10 units.
             o.addComponent<TerrainCollider>().setSize({10, 10, 10});
             o.getComponent<TerrainCollider>()->setHeights(3, 2, {0, 0.5f, 1, 0, 0.5f, 1});
         },
         {2, 20, 7},
         {0, -1, 0},
         {2, 2, 7},
         {-0.7071f, 0.7071f, 0}},
    };
    for (const Case& c : cases)
        for (bool sight : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (sight ? ", sight line" : ", ray"));
            sightLines = sight;
            SceneObject& o = e.world().createObject(c.name);
            c.make(o);
            RaycastHit hit;
            ASSERT_TRUE(ray(c.from, c.dir, hit));
            expectNear(hit.point, c.point, 1e-3f);
            expectNear(hit.normal, c.normal, 1e-3f);
            EXPECT_NEAR(hit.distance, distance(c.from, c.point), 1e-3f);
            EXPECT_EQ(hit.object().get(), &o);
            EXPECT_FALSE(hit.body);
            // A short segment, as a shot's step through the air, meets it the same way.
            ASSERT_TRUE(ray(c.point - c.dir.normalized(), c.dir, hit, 2));
            expectNear(hit.point, c.point, 1e-3f);
            EXPECT_NEAR(hit.distance, 1, 1e-3f);
            EXPECT_EQ(hit.object().get(), &o);
            e.world().destroyImmediate(o);
            EXPECT_FALSE(ray(c.from, c.dir, hit));
        }
}

TEST_F(PhysicsTest, RaysHitSurfacesFromOutsideOnlyAndSkipTriggers) {
    staticBox("Far", {0, 0, 20}, {2, 2, 2});
    SceneObject& around = e.world().createObject("Around");
    around.addComponent<SphereCollider>().setRadius(3);
    staticBox("Inside", {0, 0, 10}, {4, 4, 4});
    SceneObject& trigger = staticBox("Trigger", {0, 0, 15}, {2, 2, 2});
    trigger.getComponent<BoxCollider>()->setTrigger(true);
    SceneObject& terrain = e.world().createObject("Terrain");
    terrain.transform().setPosition({-50, -20, -50});
    auto& tc = terrain.addComponent<TerrainCollider>();
    tc.setSize({100, 1, 100});
    tc.setHeights(2, 2, {0, 0, 0, 0});

    SceneObject& pill = e.world().createObject("Pill");
    pill.transform().setPosition({0, 0, -20});
    pill.addComponent<CapsuleCollider>();
    staticBox("Behind", {0, 0, -30}, {2, 2, 2});
    SceneObject& sheet = e.world().createObject("Sheet");
    sheet.transform().setPosition({40, 50, 40});
    sheet.addComponent<MeshCollider>().setMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}, {0, 1, 2});
    staticBox("Face", {0, 0, 50}, {2, 2, 2});

    for (bool sight : {false, true}) {
        SCOPED_TRACE(sight ? "sight lines" : "rays");
        sightLines = sight;
        RaycastHit hit;
        // From the centre of the sphere, out through it and through the box it starts inside.
        ASSERT_TRUE(ray({0, 0, 10}, {0, 0, 1}, hit));
        // The line starts in the middle of "Inside" and passes the trigger at 14 to 16; neither
        // counts, so the first hit is the near face of "Far" at 20 - 1 = 19.
        EXPECT_EQ(hit.object()->name(), "Far");
        EXPECT_NEAR(hit.point.z, 19, 1e-3f);
        if (!sight) {
            // Now starting inside the sphere with triggers let in: its surface is passed from
            // within, and the box's near face at z = 8 comes first.
            ASSERT_TRUE(ray({0, 0, 0}, {0, 0, 1}, hit, kInfinity, true));
            EXPECT_EQ(hit.object()->name(), "Inside");
            // Starts between the box's back at 12 and the trigger's front at 14, so the trigger is
            // the first thing ahead.
            ASSERT_TRUE(ray({0, 0, 12.5f}, {0, 0, 1}, hit, kInfinity, true));
            EXPECT_EQ(hit.object()->name(), "Trigger");
        }
        // A terrain counts from above only.
        EXPECT_FALSE(ray({0, -30, 0}, {0, 1, 0}, hit, 25));
        // The same line without the limit. 25 units end at y = -5, past the terrain at -20 but
        // short of the sphere's lowest point at -3, so only this one finds anything.
        ASSERT_TRUE(ray({0, -30, 0}, {0, 1, 0}, hit));
        EXPECT_EQ(hit.object()->name(), "Around");
        ASSERT_TRUE(ray({30, -10, 30}, {0, -1, 0}, hit));
        EXPECT_EQ(hit.object()->name(), "Terrain");
        EXPECT_NEAR(hit.point.y, -20, 1e-3f);
        // From inside a capsule, and through the back of a mesh face.
        ASSERT_TRUE(ray({0, 0, -20}, {0, 0, -1}, hit));
        EXPECT_EQ(hit.object()->name(), "Behind");
        ASSERT_TRUE(ray({39, 60, 41}, {0, -1, 0}, hit));
        EXPECT_EQ(hit.object().get(), &sheet);
        // The same triangle from below: a mesh face is hit only from its front.
        EXPECT_FALSE(ray({39, 40, 41}, {0, 1, 0}, hit));
        // Length limits, and no direction at all.
        EXPECT_FALSE(ray({0, 0, 30}, {0, 0, -1}, hit, 8.9f));
        // The box's near side is at z = 21, 9 from the start, so the limits of 8.9 and 9.1 lie
        // just on either side of it.
        EXPECT_TRUE(ray({0, 0, 30}, {0, 0, -1}, hit, 9.1f));
        EXPECT_FALSE(ray({0, 0, 30}, {0, 0, 0}, hit));
        // A segment that starts on a face heading in meets it: a shot's next step begins where
        // the last one ended, perhaps just short of the face.
        ASSERT_TRUE(ray({0, 0, 49}, {0, 0, 1}, hit, 2));
        EXPECT_EQ(hit.object()->name(), "Face");
        EXPECT_NEAR(hit.distance, 0, 1e-4f);
        // A box grazed along its edge, and one whose corner the line just cuts.
        if (sight) {
            // Made only in the sight line pass, which is the last one, so it stands in no other
            // check's way.
            staticBox("Edge", {60, 0, 0}, {2, 2, 2});
            EXPECT_FALSE(ray({55, 1.001f, 0}, {1, 0, 0}, hit, 10));
            ASSERT_TRUE(ray({55, 0.999f, 0.999f}, {1, 0, 0}, hit, 10));
            // One line passes 0.001 above the box and misses; the other runs 0.001 inside two
            // faces and hits. The shape tested is therefore the box itself, with no margin added
            // and no corners rounded.
            EXPECT_NEAR(hit.point.x, 59, 1e-4f);
        }
    }
}

TEST_F(PhysicsTest, UnlimitedRayFromFarAwayKeepsItsPrecision) {
    staticBox("Box", {0, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(ray({0, 0, -50000}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);
    // Near 50000 neighbouring float values are about 0.004 apart, so the distance gets a wider
    // tolerance. The hit point lies close to the origin and must still be right to 0.001.
    EXPECT_NEAR(hit.distance, 49999.5f, 0.01f);
}

TEST_F(PhysicsTest, BodyShapeIsMadeOfItsChildrensColliders) {
    ground();
    SceneObject& root = e.world().createObject("Root");
    root.transform().setPosition({0, 5, 0});
    // The root has a body but no collider of its own; its whole shape comes from the two children.
    RigidBody& rb = root.addComponent<RigidBody>();
    SceneObject& left = e.world().createObject("Left", &root.transform());
    left.transform().setLocalPosition({-2, 0, 0});
    left.addComponent<BoxCollider>();
    SceneObject& right = e.world().createObject("Right", &root.transform());
    right.transform().setLocalPosition({2, 0, 0});
    right.addComponent<SphereCollider>();
    TestContactLog& rootLog = listen(root);
    TestContactLog& rightLog = listen(right);

    for (bool sight : {false, true}) {
        SCOPED_TRACE(sight ? "sight lines" : "rays");
        sightLines = sight;
        RaycastHit hit;
        ASSERT_TRUE(ray({2, 20, 0}, {0, -1, 0}, hit));
        EXPECT_EQ(hit.object().get(), &right);
        // The hit names the child whose collider was struck, and separately the body that child
        // belongs to.
        EXPECT_EQ(hit.body.get(), &rb);
        EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
        ASSERT_TRUE(ray({-2, 20, 0}, {0, -1, 0}, hit));
        EXPECT_EQ(hit.object().get(), &left);
    }
    sightLines = false;

    frames(200);
    // It fell as one and rests on its box and its ball.
    EXPECT_NEAR(root.transform().position().y, 0.5f, 0.05f);
    // The offset along x is still the full 4, so the parts moved together and the body came to
    // rest level.
    EXPECT_NEAR(left.transform().position().x - right.transform().position().x, -4, 1e-3f);
    // Each part touching the ground is heard by the body's object; the part's own object hears its own.
    ASSERT_EQ(rootLog.heard.size(), 2u);
    ASSERT_EQ(rightLog.heard.size(), 1u);
    EXPECT_EQ(rightLog.heard[0].collider.get(), right.getComponent<SphereCollider>());
    EXPECT_EQ(rightLog.heard[0].otherObject()->name(), "Ground");

    // Losing a part reshapes the body; the rest still lands.
    e.world().destroyImmediate(left);
    RaycastHit hit;
    ASSERT_TRUE(ray({2, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object().get(), &right);
    // Where the box was, the ray may only miss or reach the ground. The name is read only after a
    // hit, when there is an object to ask.
    EXPECT_FALSE(ray({-2, 20, 0}, {0, -1, 0}, hit) && hit.object()->name() != "Ground");
}

TEST_F(PhysicsTest, AColliderWithoutItsBodyIsStatic) {
    ground();
    SceneObject& o = ball("b", {0, 5, 0});
    frames(10);
    const float y = o.transform().position().y;
    body(o).setEnabled(false);
    frames(10);
    // Exactly equal: with its body off, the object is not moved at all.
    EXPECT_EQ(o.transform().position().y, y);
    RaycastHit hit;
    ASSERT_TRUE(ray({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object().get(), &o);
    // The collider can still be hit, but it no longer belongs to a body.
    EXPECT_FALSE(hit.body);
    body(o).setEnabled(true);
    frames(10);
    // It is simulated again: ten steps from rest fall about 0.2, twice what is asked.
    EXPECT_LT(o.transform().position().y, y - 0.1f);
}

TEST_F(PhysicsTest, ContactOnFirstTouchOnlyNamingTheOtherColliderAndBody) {
    SceneObject& g = ground();
    SceneObject& o = ball("Ball", {0, 2, 0});
    TestContactLog& ballLog = listen(o);
    TestContactLog& groundLog = listen(g);
    frames(300); // falls, settles, rests
    // One entry after six seconds, though the ball lies on the ground for most of them: a lasting
    // touch is not reported again.
    ASSERT_EQ(ballLog.heard.size(), 1u);
    ASSERT_EQ(groundLog.heard.size(), 1u);
    // A reference into the listener's list. It holds only until the next contact is added, so it
    // is used up before the ball is sent off again.
    const Contact& b = ballLog.heard[0];
    EXPECT_EQ(b.otherCollider.get(), g.getComponent<BoxCollider>());
    EXPECT_FALSE(b.otherBody);
    EXPECT_EQ(b.otherObject().get(), &g);
    // The normal points from the other object towards the receiver, so the ball gets it upwards
    // and the ground, below, downwards.
    expectNear(b.normal, {0, 1, 0}, 1e-3f);
    EXPECT_NEAR(b.point.y, 0, 0.05f);
    const Contact& gr = groundLog.heard[0];
    EXPECT_EQ(gr.otherBody.get(), &body(o));
    EXPECT_EQ(gr.otherObject().get(), &o);
    expectNear(gr.normal, {0, -1, 0}, 1e-3f);
    // Leaving and coming back is a new first touch.
    body(o).setVelocity({0, 5, 0});
    // Sent up at 5, the ball is back after about 1.02 seconds, some 51 steps, so these 100 hold
    // exactly one more landing.
    frames(100);
    EXPECT_EQ(ballLog.heard.size(), 2u);
}

TEST_F(PhysicsTest, TriggersReportWithoutPushing) {
    ground();
    SceneObject& gate = staticBox("Gate", {0, 3, 0}, {4, 0.5f, 4});
    gate.getComponent<BoxCollider>()->setTrigger(true);
    TestContactLog& gateLog = listen(gate);
    SceneObject& o = ball("Ball", {0, 6, 0});
    TestContactLog& ballLog = listen(o);
    // A body's own trigger reaches out beyond its solid shape.
    SceneObject& sensor = e.world().createObject("Sensor", &o.transform());
    sensor.addComponent<SphereCollider>().setRadius(1.5f);
    sensor.getComponent<SphereCollider>()->setTrigger(true);
    TestContactLog& sensorLog = listen(sensor);

    frames(200);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f); // fell through the gate to the ground
    ASSERT_EQ(gateLog.heard.size(), 1u);                  // the ball; triggers do not meet triggers
    EXPECT_EQ(gateLog.heard[0].otherObject().get(), &o);
    EXPECT_EQ(gateLog.heard[0].otherBody.get(), &body(o));
    EXPECT_TRUE(gateLog.heard[0].trigger);
    // The sensor met the ground, and never its own body.
    ASSERT_EQ(sensorLog.heard.size(), 1u);
    EXPECT_EQ(sensorLog.heard[0].otherObject()->name(), "Ground");
    // The ball's object hears its sensor's touch as well as its own two; only the ground pushed.
    ASSERT_EQ(ballLog.heard.size(), 3u);
    int solid = 0;
    for (const Contact& c : ballLog.heard) solid += c.trigger ? 0 : 1;
    EXPECT_EQ(solid, 1);
}

TEST_F(PhysicsTest, BodiesAsleepOnAShapeThatGoesOrMovesWakeAndFall) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> act;
    };
    const Case cases[] = {
        {"destroyed", [this](SceneObject& shelf) { e.world().destroyImmediate(shelf); }},
        {"moved away",
         [](SceneObject& shelf) {
             shelf.transform().translate({5, 0, 0});
         }},
        {"disabled", [](SceneObject& shelf) { shelf.getComponent<BoxCollider>()->setEnabled(false); }},
    };
    float x = 0;
    for (const Case& c : cases) {
        SceneObject& shelf = staticBox("Shelf", {x, 5, 0}, {2, 1, 2});
        SceneObject& o = ball("b", {x, 6, 0});
        frames(300); // long at rest: asleep
        ASSERT_NEAR(o.transform().position().y, 6, 0.05f) << c.name;
        c.act(shelf);
        frames(20);
        EXPECT_LT(o.transform().position().y, 5.5f) << c.name;
        e.world().destroyImmediate(o);
        x += 10;
    }
}

// Many shapes going in one frame (a volley's rockets, a scene torn down) take the wake-up's
// grid rather than a scan of every body for each: it must find every sleeper all the same, on
// shelves of their own and on bodies that go with them.
TEST_F(PhysicsTest, SleepersOnManyShapesGoingAtOnceAllWake) {
    ground();
    std::vector<SceneObject*> shelves, sleepers;
    for (int i = 0; i < 100; ++i) {
        const float x = float(i % 10) * 8 - 40, z = float(i / 10) * 8 - 40;
        if (i % 2 == 0) {
            shelves.push_back(&staticBox("Shelf", {x, 5, z}, {2, 1, 2}));
            sleepers.push_back(&ball("b", {x, 6, z}));
        } else { // a crate resting on the ground, a ball asleep on the crate
            SceneObject& crate = staticBox("Crate", {x, 0.5f, z}, {1, 1, 1});
            crate.addComponent<RigidBody>();
            shelves.push_back(&crate);
            sleepers.push_back(&ball("b", {x, 1.5f, z}));
        }
    }
    frames(300); // long at rest: asleep
    for (SceneObject* o : sleepers) ASSERT_GT(o->transform().position().y, 1.4f);
    for (SceneObject* shelf : shelves) e.world().destroyImmediate(*shelf);
    frames(30);
    for (std::size_t i = 0; i < sleepers.size(); ++i)
        EXPECT_LT(sleepers[i]->transform().position().y, i % 2 == 0 ? 5.5f : 1.0f) << "sleeper " << i;
}

TEST_F(PhysicsTest, EveryContactOfAStepReachesAReceiverThatDestroysItselfAtFrameEnd) {
    staticBox("A", {-0.5f, 0, 0}, {1, 1, 1});
    staticBox("B", {0.5f, 0, 0}, {1, 1, 1});
    // The ball sits over the seam of the two boxes. Its lowest point is 0.7 - 0.25 = 0.45, already
    // under their tops at 0.5, so it touches both in the same step.
    SceneObject& o = ball("Ball", {0, 0.7f, 0}, 0.25f);
    body(o).setVelocity({0, -5, 0});
    ObjectRef ref = o.ref();
    TestContactLog& log = listen(o);
    // destroy() waits for the end of the frame, so the second contact still finds its receiver.
    log.action = [](TestContactLog& self, const Contact&) { self.world().destroy(self.object()); };
    frames(3);
    EXPECT_EQ(contactJournal(), (std::vector<std::string>{"Ball<-A", "Ball<-B"}));
    // Asked through a reference taken beforehand, as the object itself can no longer be touched.
    EXPECT_FALSE(ref.exists());
}

TEST_F(PhysicsTest, ObjectsDestroyedAtOnceDuringDeliveryHearNothingMore) {
    SceneObject& a = staticBox("A", {-0.5f, 0, 0}, {1, 1, 1});
    SceneObject& b = staticBox("B", {0.5f, 0, 0}, {1, 1, 1});
    listen(a);
    listen(b);
    SceneObject& o = ball("Ball", {0, 0.7f, 0}, 0.25f);
    body(o).setVelocity({0, -5, 0});
    TestContactLog& log = listen(o);
    ObjectRef bRef = b.ref();
    log.action = [bRef](TestContactLog& self, const Contact&) {
        if (SceneObject* victim = bRef.get()) self.world().destroyImmediate(*victim);
    };
    frames(3);
    // B goes during the ball's first contact: the ball still hears its second, with the collider
    // gone, and B hears nothing. The older collider of a pair hears first.
    EXPECT_EQ(contactJournal(), (std::vector<std::string>{"A<-Ball", "Ball<-A", "Ball<-gone"}));
    EXPECT_FALSE(bRef.exists());
    // Destroying the receiver itself at once ends its deliveries; the others still get theirs.
    contactJournal().clear();
    SceneObject& c = staticBox("C", {10, 0, 0}, {1, 1, 1});
    SceneObject& d = staticBox("D", {11, 0, 0}, {1, 1, 1});
    listen(c);
    listen(d);
    SceneObject& o2 = ball("Ball2", {10.5f, 0.7f, 0}, 0.25f);
    body(o2).setVelocity({0, -5, 0});
    listen(o2).action = [](TestContactLog& self, const Contact&) {
        self.world().destroyImmediate(self.object());
    };
    frames(3);
    EXPECT_EQ(contactJournal(), (std::vector<std::string>{"C<-Ball2", "Ball2<-C", "D<-gone"}));
}

TEST_F(PhysicsTest, FastSmallBodyDoesNotTunnelThroughAThinWall) {
    staticBox("Wall", {0, 0, 5}, {10, 10, 0.05f});
    // In one step of 0.02 these speeds cover 0.6, 1.2 and 2.4, while ball and wall together are
    // only 0.25 thick. Checking only where each step ends could miss the wall altogether.
    for (float speed : {30.0f, 60.0f, 120.0f}) {
        SceneObject& o = ball("Shot", {0, 0, 0}, 0.1f);
        body(o).setUseGravity(false);
        TestContactLog& log = listen(o);
        body(o).setVelocity({0, 0, speed});
        frames(30);
        EXPECT_LT(o.transform().position().z, 5) << "speed " << speed;
        // One contact, so the wall was met and reported, not just stopped at.
        ASSERT_EQ(log.heard.size(), 1u) << "speed " << speed;
        EXPECT_EQ(log.heard[0].otherObject()->name(), "Wall");
        e.world().destroyImmediate(o);
    }
}

TEST_F(PhysicsTest, BodyMadeAndPushedInOneCallIsReadyAtOnce) {
    // Colliders on the object before its body, and after it, both count.
    SceneObject& o = e.world().createObject("Late");
    o.addComponent<SphereCollider>();
    RigidBody& rb = o.addComponent<RigidBody>();
    rb.setUseGravity(false);
    // Given before the body has seen a single step; it must still give the full 650 × 0.02 = 13 on
    // the next one.
    rb.addForce({0, 650, 0});
    SceneObject& child = e.world().createObject("Child", &o.transform());
    child.addComponent<BoxCollider>().setCenter({0, 0, 3});
    frames(1);
    EXPECT_FLOAT_EQ(rb.velocity().y, 13);
    RaycastHit hit;
    // The child came last, after the body and its force, and its box sits 3 along z, clear of the
    // sphere. A hit there that names this body shows that it joined.
    ASSERT_TRUE(ray({0, 20, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object().get(), &child);
    EXPECT_EQ(hit.body.get(), &rb);
}

// Stands outside the fixture and sets no backend, so the engine runs on its built-in physics that
// simulates nothing. Code using bodies and rays still works against it.
TEST(NullPhysics, BodiesStayPutAndRaysMiss) {
    Engine e{EngineConfig{}};
    SceneObject& o = e.world().createObject("b");
    o.transform().setPosition({1, 2, 3});
    RigidBody& rb = o.addComponent<RigidBody>();
    o.addComponent<BoxCollider>();
    rb.addForce({0, 650, 0});
    rb.setVelocity({4, 0, 0});
    for (int i = 0; i < 10; ++i) e.frame(0.02);
    // Zero tolerance: neither the force, the velocity nor gravity may move it by the smallest
    // amount.
    expectNear(o.transform().position(), {1, 2, 3}, 0);
    // A velocity that was set can be read back, though it moves nothing and the force adds nothing
    // to it.
    EXPECT_EQ(rb.velocity().x, 4);
    RaycastHit hit;
    EXPECT_FALSE(e.physics().raycast({1, 10, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(e.physics().gravity().y, -9.81f);
}

} // namespace
