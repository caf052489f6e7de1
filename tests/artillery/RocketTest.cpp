#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "artillery/Rocket.h"
#include "artillery/RocketProjectileRotation.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

// Takes "Damage" like a target's health would, and may act on it.
class TestDamageTaker : public Component {
public:
    std::vector<float> got;
    std::function<void(TestDamageTaker&)> action;
    void Damage(float amount) {
        got.push_back(amount);
        // Runs after the amount is stored, so the hit stays on record whatever the action
        // destroys. It runs inside the damage call, while the rocket may still have contacts of
        // the same step to handle.
        if (action) action(*this);
    }
};
ENGINE_COMPONENT(TestDamageTaker) {
    t.op("Damage", &TestDamageTaker::Damage);
}
void registerLocal(ComponentRegistry& r) {
    ENGINE_REGISTER(r, TestDamageTaker);
}

class RocketTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> eOwner = withGame(
        {.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets", .components = {registerLocal}});
    Engine& e = *eOwner;
    TemplateRef rocketTemplate;

    RocketTest() {
        e.setPhysics(makeBulletPhysics());
        // ASSERT cannot be used in a constructor, so a failed lookup is reported here and the test
        // body still runs.
        EXPECT_EQ(e.scenes().templates().get("PlayerRocket", rocketTemplate), "");
    }
    // The destructor body runs before the engine member is torn down, so no action that captured
    // something from the finished test can be called during teardown.
    ~RocketTest() override {
        for (SceneObject* o : e.world().objects())
            if (auto* d = o->getComponent<TestDamageTaker>()) d->action = nullptr;
    }

    // The size is the full edge length, centred on the position: a ground at y = -0.5 and 1 high
    // has its top at y = 0.
    SceneObject& target(const std::string& name, Vec3 pos, Vec3 size, Transform* parent = nullptr) {
        SceneObject& o = e.world().createObject(name, parent);
        o.transform().setPosition(pos);
        o.addComponent<BoxCollider>().setSize(size);
        o.addComponent<TestDamageTaker>();
        return o;
    }
    // A rocket from the game's template, flying at `velocity`.
    SceneObject& launch(Vec3 pos, Vec3 velocity) {
        SceneObject* r = e.world().instantiate(rocketTemplate, pos, Quat::identity());
        EXPECT_NE(r, nullptr);
        r->getComponent<RigidBody>()->setVelocity(velocity);
        return *r;
    }
    // Objects already marked destroyed are left out, so only explosions still present are counted.
    std::vector<SceneObject*> explosions() {
        std::vector<SceneObject*> out;
        for (SceneObject* o : e.world().objects())
            if (!o->destroyed() && o->name() == "Explosion") out.push_back(o);
        return out;
    }
    int cash() { return e.prefs().getInt("cash", 0); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.02);
    }
    static std::vector<float> damage(SceneObject& o) { return o.getComponent<TestDamageTaker>()->got; }
};

TEST_F(RocketTest, GroundHitExplodesAtTheRocketWithNoCash) {
    SceneObject& ground = target("Ground", {0, -0.5f, 0}, {50, 1, 50});
    ObjectRef r = launch({0, 3, 0}, {0, -10, 0}).ref();
    Vec3 last;
    for (int i = 0; i < 50 && r.exists(); ++i) {
        // Taken before each frame, so after the loop it holds the position from before the frame
        // in which the rocket vanished. At 10 m/s a frame covers 0.2 m, so the 0.01 tolerance
        // below tells this position from the next one.
        last = r->transform().position();
        frames(1);
    }
    EXPECT_FALSE(r.exists());
    EXPECT_EQ(damage(ground), std::vector<float>{25});
    EXPECT_EQ(cash(), 0);
    auto ex = explosions();
    ASSERT_EQ(ex.size(), 1u);
    // Where the rocket was when it struck, world-aligned.
    EXPECT_NEAR(ex[0]->transform().position().y, last.y, 0.01f);
    EXPECT_LT(ex[0]->transform().position().y, 0.3f);
    EXPECT_EQ(ex[0]->transform().rotation(), Quat::identity());
}

TEST_F(RocketTest, TriggerZonesAreFlownThrough) {
    // Bears a paying name, so a trigger wrongly counted as a hit would show up as cash as well as
    // damage. It spans y = 2.5 to 3.5, right across the rocket's path.
    SceneObject& zone = target("TargetBunker", {0, 3, 0}, {4, 1, 4});
    zone.getComponent<BoxCollider>()->setTrigger(true);
    SceneObject& ground = target("Ground", {0, -0.5f, 0}, {50, 1, 50});
    ObjectRef r = launch({0, 6, 0}, {0, -10, 0}).ref();
    frames(50);
    EXPECT_FALSE(r.exists());
    EXPECT_TRUE(damage(zone).empty());
    EXPECT_EQ(damage(ground).size(), 1u);
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(explosions().size(), 1u);
}

TEST_F(RocketTest, RocketsOfOneVolleyTouchWithoutExploding) {
    SceneObject& ground = target("Ground", {0, -0.5f, 0}, {50, 1, 50});
    // Starting 2 m apart and closing at 10 m/s, they meet within 0.2 s, or ten frames. The first
    // checks come at 20 frames, while both are still in the air; the next 100 let them fall to the
    // ground.
    ObjectRef a = launch({-1, 5, 0}, {5, 0, 0}).ref();
    ObjectRef b = launch({1, 5, 0}, {-5, 0, 0}).ref();
    frames(20); // they meet head on within the first few steps
    EXPECT_TRUE(a.exists());
    EXPECT_TRUE(b.exists());
    EXPECT_TRUE(explosions().empty());
    frames(100);
    EXPECT_FALSE(a.exists());
    EXPECT_FALSE(b.exists());
    EXPECT_EQ(explosions().size(), 2u);
    EXPECT_EQ(damage(ground).size(), 2u);
}

TEST_F(RocketTest, AnythingTaggedRocketIsIgnoredEvenThroughItsBody) {
    // A rocket-tagged body whose collider sits on an untagged child: the body's object decides.
    SceneObject& carrier = e.world().createObject("Carrier");
    carrier.setTag("Rocket");
    // Without gravity the carrier stays at the origin instead of falling away from the rocket,
    // which needs about 0.2 s to reach the fin's top at y = 1.
    carrier.addComponent<RigidBody>().setUseGravity(false);
    SceneObject& fin = target("Fin", {0, 0, 0}, {2, 2, 2}, &carrier.transform());
    ObjectRef r = launch({0, 3, 0}, {0, -10, 0}).ref();
    frames(20);
    EXPECT_TRUE(r.exists());
    EXPECT_TRUE(damage(fin).empty());
    EXPECT_TRUE(explosions().empty());
}

TEST_F(RocketTest, FourRocketsOnBigShipEarnFourHundred) {
    // Starting from 50 shows that payouts are added to what is there: 50 + 4 * 100 = 450.
    e.prefs().setInt("cash", 50);
    SceneObject& ship = target("BigShip", {0, 1, 0}, {20, 2, 20});
    for (float x : {-6.0f, -2.0f, 2.0f, 6.0f}) launch({x, 6, 0}, {0, -15, 0});
    frames(30);
    EXPECT_EQ(cash(), 450);
    EXPECT_EQ(damage(ship), (std::vector<float>{25, 25, 25, 25}));
    EXPECT_EQ(explosions().size(), 4u);
    EXPECT_TRUE(e.world().findAllWithTag("Rocket").empty());
}

TEST_F(RocketTest, OnlyTheFiveExactNamesEarnCash) {
    struct Case {
        const char* name;
        int earned;
    };
    const Case cases[] = {
        {"TargetBunker", 100},
        {"Model_Misc_Tank", 100},
        {"EnemyTurret", 100},
        {"BigShip", 100},
        {"PIBBER_L", 100},
        {"BigShip1", 0},
        {"bigship", 0},
        {"BigShip ", 0},
        {" PIBBER_L", 0},
        {"Model_Misc_Tank (1)", 0},
        {"TARGETBUNKER", 0},
        {"EnemyTurre", 0},
        {"", 0},
        {"Ground", 0},
    };
    for (const Case& c : cases) {
        const int before = cash();
        SceneObject& t = target(c.name, {0, 0, 0}, {4, 1, 4});
        launch({0, 3, 0}, {0, -20, 0});
        frames(10);
        EXPECT_EQ(cash() - before, c.earned) << '"' << c.name << '"';
        EXPECT_EQ(damage(t).size(), 1u) << '"' << c.name << '"';
        e.world().destroyImmediate(t);
    }
}

TEST_F(RocketTest, AChildColliderOwnNameDecides) {
    // A deck under a named ship earns nothing and alone hears the damage; a part named like a
    // target earns, whatever its parent is called.
    struct Case {
        const char* parent;
        const char* child;
        int earned;
    };
    const Case cases[] = {
        {"BigShip", "Deck", 0}, {"Hull", "BigShip", 100}, {"EnemyTurret", "EnemyTurret", 100}};
    float x = 0;
    for (const Case& c : cases) {
        const int before = cash();
        SceneObject& parent = e.world().createObject(c.parent);
        parent.transform().setPosition({x, 0, 0});
        parent.addComponent<TestDamageTaker>();
        SceneObject& child = target(c.child, {x, 0, 0}, {4, 1, 4}, &parent.transform());
        launch({x, 3, 0}, {0, -20, 0});
        frames(10);
        EXPECT_EQ(cash() - before, c.earned) << c.parent << "/" << c.child;
        EXPECT_EQ(damage(child).size(), 1u);
        EXPECT_TRUE(damage(parent).empty());
        x += 10;
    }
}

TEST_F(RocketTest, EveryContactOfOneStepIsHandledInFull) {
    // Dropped on the seam of two targets it touches both in one step: two hits, two payouts,
    // two explosions, and then it is gone.
    SceneObject& bunker = target("TargetBunker", {-1, 0, 0}, {2, 2, 2});
    SceneObject& ship = target("BigShip", {1, 0, 0}, {2, 2, 2});
    // The boxes meet at x = 0 with their tops at y = 1, so a rocket coming straight down at x = 0
    // lands on both.
    ObjectRef r = launch({0, 1.4f, 0}, {0, -6, 0}).ref();
    frames(10);
    EXPECT_FALSE(r.exists());
    EXPECT_EQ(damage(bunker).size(), 1u);
    EXPECT_EQ(damage(ship).size(), 1u);
    EXPECT_EQ(cash(), 200);
    EXPECT_EQ(explosions().size(), 2u);
}

TEST_F(RocketTest, AHitOnAColliderThatIsGoneStillExplodes) {
    // The first target's damage handler destroys the second at once: the rocket's second contact
    // of the step finds no collider, so it sends no damage and pays nothing, but still explodes.
    SceneObject& ship = target("BigShip", {-1, 0, 0}, {2, 2, 2});
    SceneObject& bunker = target("TargetBunker", {1, 0, 0}, {2, 2, 2});
    ObjectRef bunkerRef = bunker.ref();
    // Captures a reference that can be asked whether the object still exists, not a plain pointer,
    // so a repeated call would find nothing to destroy. The expected cash of 100 depends on the
    // ship's contact being handled first; a bunker struck first would already have paid.
    ship.getComponent<TestDamageTaker>()->action = [bunkerRef](TestDamageTaker& self) {
        if (SceneObject* b = bunkerRef.get()) self.world().destroyImmediate(*b);
    };
    launch({0, 1.4f, 0}, {0, -6, 0});
    frames(10);
    EXPECT_FALSE(bunkerRef.exists());
    EXPECT_EQ(damage(ship).size(), 1u);
    EXPECT_EQ(cash(), 100);
    EXPECT_EQ(explosions().size(), 2u);
}

TEST_F(RocketTest, ModelNoseFollowsTheVelocity) {
    // Gravity bends the path during the 30 frames, so the nose has to keep turning to match; a
    // single alignment at launch would not pass.
    SceneObject& r = launch({0, 100, 0}, {3, 4, 12});
    Transform* model = r.transform().find("Model");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->object().getComponent<game::RocketProjectileRotation>(), nullptr);
    for (int i = 0; i < 30; ++i) {
        frames(1);
        const Vec3 v = r.getComponent<RigidBody>()->velocity().normalized();
        const Vec3 nose = model->forward();
        EXPECT_NEAR(dot(nose, v), 1, 1e-4f) << "frame " << i;
        EXPECT_GT(model->up().y, 0);
    }
    // At rest there is no direction to follow: the look rotation of zero is the identity.
    r.getComponent<RigidBody>()->setUseGravity(false);
    // Gravity is switched off first, or the next frame would give the rocket a downward velocity
    // to follow.
    r.getComponent<RigidBody>()->setVelocity({});
    frames(1);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::fabs(dot(model->rotation(), Quat::identity())), 1, 1e-5f);
}

} // namespace
