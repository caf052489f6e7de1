// Enemy turrets: the gun turret's tracking, line of sight, range, facing and shot timing, the
// rocket turret's attack schedule, and a whole duel in which the turrets wreck an idle gun.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/TargetBunker.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "flow/Pause.h"
#include "packs/aircombat/WeaponLauncher.h"
#include "packs/weapons/PackRocketTube.h"
#include "packs/weapons/RocketTurret.h"
#include "targets/EnemyTurretAI.h"
#include "targets/Turretfire.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

class TestShotLog : public Component {
public:
    // Counts messages whatever their amount, so a hit shows even when the health beside it is at 0
    // and cannot fall further.
    int hits = 0;
    void Damage(float) { ++hits; }
};
ENGINE_COMPONENT(TestShotLog) {
    t.op("Damage", &TestShotLog::Damage);
}
void registerLocal(ComponentRegistry& r) {
    ENGINE_REGISTER(r, TestShotLog);
}

class TurretTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> eOwner = withGame(
        {.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets", .components = {registerLocal}});
    Engine& e = *eOwner;

    TurretTest() { e.setPhysics(makeBulletPhysics()); }

    // The player's gun: a 2-unit box centred on its origin.
    SceneObject& gunAt(Vec3 at) {
        SceneObject& g = e.world().createObject("Gun");
        g.setTag("Player");
        g.transform().setPosition(at);
        g.addComponent<BoxCollider>().setSize({2, 2, 2});
        return g;
    }
    // A gun turret with a launcher that counts what it is asked to fire (no projectiles).
    game::Turretfire& turretAt(Vec3 at, float yaw, int range, float delay, float interval) {
        SceneObject& o = e.world().createObject("Turret");
        o.transform().setPosition(at);
        o.transform().setEulerAngles({0, yaw, 0});
        auto& w = o.addComponent<aircombat::WeaponLauncher>();
        w.InfinityAmmo = true;
        w.FireInterval = interval;
        auto& tf = o.addComponent<game::Turretfire>();
        tf.Range = range;
        tf.delay = delay;
        tf.weapon = &w;
        return tf;
    }
    // A wall across the line of fire, switched off until a test raises it.
    BoxCollider& coverAt(Vec3 at) {
        SceneObject& cover = e.world().createObject("Wall");
        cover.transform().setPosition(at);
        auto& wall = cover.addComponent<BoxCollider>();
        wall.setSize({4, 4, 0.5f});
        wall.setEnabled(false);
        return wall;
    }
    static int salvos(const game::Turretfire& tf) { return tf.weapon->salvos(); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.02);
    }
    static float angleTo(const game::Turretfire& tf, const SceneObject& gun) {
        return angleBetween(tf.transform().forward(), gun.transform().position() - tf.transform().position());
    }
};

// The dot the turret computes on its first tick, turning from the identity towards a gun at
// (x, 0, 10): the same maths, so the search below can find a gun at exactly 0.9.
float firstTickDot(float x) {
    const Vec3 d{x, 0, 10};
    const Quat q =
        nlerp(Quat::identity(), Quat::lookRotation(d, Vec3::up()), clamp01(5.0f * 0.02f)).normalized();
    return dot(d.normalized(), q * Vec3::forward());
}

// A gun position whose first-tick dot is exactly `wanted`; NaN if none is found near it.
float gunXForDot(float wanted) {
    // At x = 1 the dot is about 0.996 and at x = 9 about 0.79, so the values asked for lie in
    // between.
    float lo = 1, hi = 9; // the dot falls as x grows
    // Sixty halvings are more than a float can use, so lo and hi end up as neighbours.
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (lo + hi);
        (firstTickDot(mid) > wanted ? lo : hi) = mid;
    }
    // Rounding makes the dot uneven from one float to the next, so the crossing itself may not
    // give the wanted value. Its neighbours are tried one by one, first downwards, then upwards
    // from the same place.
    float x = lo;
    for (int i = 0; i < 200000; ++i, x = std::nextafter(x, 0.0f))
        if (firstTickDot(x) == wanted) return x;
    x = lo;
    for (int i = 0; i < 200000; ++i, x = std::nextafter(x, 10.0f))
        if (firstTickDot(x) == wanted) return x;
    return std::nanf("");
}

TEST_F(TurretTest, RangeAndFacingAreStrictBounds) {
    const float exact = gunXForDot(0.9f), above = gunXForDot(std::nextafter(0.9f, 1.0f));
    ASSERT_FALSE(std::isnan(exact));
    ASSERT_FALSE(std::isnan(above));
    struct Case {
        const char* what;
        Vec3 gun;
        int range;
        int shots;
    };
    const Case cases[] = {
        {"gun at exactly Range", {0, 0, 20}, 20, 0},
        {"gun just inside Range", {0, 0, 19.99f}, 20, 1},
        {"facing dot exactly 0.9", {exact, 0, 10}, 100, 0},
        {"facing dot just above 0.9", {above, 0, 10}, 100, 1},
    };
    for (const Case& c : cases) {
        SceneObject& gun = gunAt(c.gun);
        game::Turretfire& tf = turretAt({0, 0, 0}, 0, c.range, 0, 0);
        ticks(1); // the start and the first physics tick
        // Out of range or facing away no shot is due, so no ray is cast.
        EXPECT_EQ(tf.fire, c.shots > 0) << c.what;
        EXPECT_EQ(salvos(tf), c.shots) << c.what;
        e.world().destroyImmediate(gun);
        e.world().destroyImmediate(tf.object());
    }
}

TEST_F(TurretTest, ShotRequestsFollowTheDelayAndTheLauncherSetsItsOwnRate) {
    // One second of ticks at a gun straight ahead. The first request is due `delay` after the start.
    struct Case {
        float delay;
        float interval;
        int salvos;
    };
    const Case cases[] = {
        {0, 0, 50},     // every tick
        {0, 0.09f, 10}, // every tick the launcher allows
        {0.09f, 0, 9},  // every fifth tick, from 0.12 s
        // Requests every 0.1 s; the launcher takes every other one. Were the delay not renewed
        // by a declined request, the turret would ask again on the next tick and shoot more often.
        {0.09f, 0.15f, 5},
    };
    for (const Case& c : cases) {
        SceneObject& gun = gunAt({0, 0, 15});
        game::Turretfire& tf = turretAt({0, 0, 0}, 0, 50, c.delay, c.interval);
        ticks(50);
        EXPECT_EQ(salvos(tf), c.salvos) << "delay " << c.delay << ", interval " << c.interval;
        e.world().destroyImmediate(gun);
        e.world().destroyImmediate(tf.object());
    }
}

TEST_F(TurretTest, ATurretFacingAwayTurnsAndOpensFireOnlyWithinAbout26Degrees) {
    SceneObject& gun = gunAt({0, 0, 15});
    game::Turretfire& tf = turretAt({0, 0, 0}, 180, 50, 0, 0);
    const float limit = std::acos(0.9f) * kRadToDeg; // 25.84
    float previous = 180;
    int tick = 0;
    while (salvos(tf) == 0 && tick < 200) {
        // Kept from before the tick, so after the loop it tells how the turret stood one tick
        // before it fired.
        previous = angleTo(tf, gun);
        ticks(1);
        ++tick;
        // A fixed share of what is left, so it closes in from one side and never overshoots.
        EXPECT_LT(angleTo(tf, gun), previous);
    }
    // The loop looks after single ticks, so it stops on the very first shot.
    ASSERT_EQ(salvos(tf), 1);
    EXPECT_GT(tick, 10);
    EXPECT_LT(angleTo(tf, gun), limit);
    // Outside the bound one tick earlier and inside it now, so it fired at the first chance.
    EXPECT_GE(previous, limit);
    ticks(10);
    // Delay and interval are 0, so ten ticks add ten salvos to the first.
    EXPECT_EQ(salvos(tf), 11);
}

TEST_F(TurretTest, CoverClearsTheLineOfSightAndAMissKeepsTheLastVerdict) {
    SceneObject& gun = gunAt({0, 0, 15});
    game::Turretfire& tf = turretAt({0, 0, 0}, 0, 50, 0, 0);
    BoxCollider& wall = coverAt({0, 0, 7});
    auto& gunBox = *gun.getComponent<BoxCollider>();
    ticks(1);

    struct Step {
        const char* what;
        bool wallOn;
        bool gunBoxOn;
        bool fire;
        bool shoots;
    };
    const Step steps[] = {
        {"in sight", false, true, true, true},
        {"nothing hit after a sighting: it still shoots", false, false, true, true},
        {"behind cover", true, true, false, false},
        {"nothing hit at all", false, false, false, false},
        {"in sight again", false, true, true, true},
    };
    for (const Step& s : steps) {
        wall.setEnabled(s.wallOn);
        gunBox.setEnabled(s.gunBoxOn);
        ticks(1); // the ray sees the colliders as they are now
        const int before = salvos(tf);
        ticks(5);
        EXPECT_EQ(tf.fire, s.fire) << s.what;
        EXPECT_EQ(salvos(tf) > before, s.shoots) << s.what;
    }
}

TEST_F(TurretTest, TheLineOfSightIsLookedAtOnlyWhenAShotIsDue) {
    gunAt({0, 0, 15});
    game::Turretfire& tf = turretAt({0, 0, 0}, 0, 50, 0.5f, 0);
    BoxCollider& wall = coverAt({0, 0, 7});
    int tick = 0;
    while (salvos(tf) == 0 && tick++ < 100) ticks(1);
    ASSERT_EQ(salvos(tf), 1);
    ASSERT_TRUE(tf.fire);

    wall.setEnabled(true);
    ticks(10); // 0.2 s: the next request is not due yet
    EXPECT_TRUE(tf.fire) << "no ray between shots";
    ticks(20); // past due: the ray meets the wall and the turret holds its fire
    EXPECT_FALSE(tf.fire);
    EXPECT_EQ(salvos(tf), 1);
    wall.setEnabled(false);
    ticks(1); // still due: the next ray sees the gun
    EXPECT_TRUE(tf.fire);
    EXPECT_EQ(salvos(tf), 2);
}

TEST_F(TurretTest, OnlyAColliderOnThePlayerTaggedObjectItselfOpensFire) {
    struct Case {
        const char* partTag;
        bool shoots;
    };
    const Case cases[] = {{"Untagged", false}, {"Enemy", false}, {"Player", true}};
    for (const Case& c : cases) {
        SceneObject& gun = e.world().createObject("Gun");
        gun.setTag("Player");
        gun.transform().setPosition({0, 0, 15});
        SceneObject& shield = e.world().createObject("Shield", &gun.transform());
        shield.setTag(c.partTag);
        shield.addComponent<BoxCollider>().setSize({2, 2, 2});
        game::Turretfire& tf = turretAt({0, 0, 0}, 0, 50, 0, 0);
        ticks(5);
        EXPECT_EQ(tf.fire, c.shoots) << c.partTag;
        EXPECT_EQ(salvos(tf) > 0, c.shoots) << c.partTag;
        e.world().destroyImmediate(gun);
        e.world().destroyImmediate(tf.object());
    }
}

TEST_F(TurretTest, WithoutAGunTheTurretNeitherTurnsNorFires) {
    struct Case {
        const char* what;
        bool gunAtStart;
    };
    const Case cases[] = {{"no gun at the start", false}, {"the gun destroyed later", true}};
    for (const Case& c : cases) {
        SceneObject* gun = c.gunAtStart ? &gunAt({15, 0, 0}) : nullptr;
        game::Turretfire& tf = turretAt({0, 0, 0}, 0, 50, 0, 0);
        ticks(1);
        if (gun) e.world().destroyImmediate(*gun);
        const Quat held = tf.transform().rotation();
        const int shots = salvos(tf);
        gunAt({0, 0, 15}); // never searched for again
        ticks(20);
        EXPECT_EQ(tf.transform().rotation(), held) << c.what;
        EXPECT_EQ(salvos(tf), shots) << c.what;
        for (SceneObject* o : e.world().findAllWithTag("Player")) e.world().destroyImmediate(*o);
        e.world().destroyImmediate(tf.object());
    }
}

TEST_F(TurretTest, AWreckedGunKeepsBeingShotAndStaysAtZero) {
    SceneObject& gun = gunAt({0, 0, 20});
    auto& health = gun.addComponent<game::TargetBunker>();
    // At 2 a hit, three hits take it from 5 through 3 and 1 to 0.
    health.BunkerHealth = 5;
    auto& hits = gun.addComponent<TestShotLog>();
    game::Turretfire& tf = turretAt({0, 0, 0}, 0, 50, 0.5f, 0.3f);
    TemplateRef projectile;
    ASSERT_EQ(e.scenes().templates().get("Projectile", projectile), "");
    tf.weapon->Projectile = projectile; // the shipped one does 2

    // Ends when the explosion switches the component off, or after 10 s if it does not come.
    for (int i = 0; i < 500 && health.enabled(); ++i) ticks(1);
    ASSERT_FALSE(health.enabled()); // it has exploded
    EXPECT_FLOAT_EQ(health.BunkerHealth, 0);
    const int shots = salvos(tf), hitsAtWreck = hits.hits;
    // Five seconds at about one request every half second give nine or ten shots. Asking for more
    // than five leaves room for those still in flight.
    ticks(250);
    EXPECT_GT(salvos(tf), shots + 5);
    EXPECT_GT(hits.hits, hitsAtWreck + 5);
    EXPECT_FLOAT_EQ(health.BunkerHealth, 0);
    // The tag stays on the wreck, and with it the ray still takes the wreck for the gun.
    EXPECT_TRUE(gun.hasTag("Player"));
}

// --- Enemy rocket turrets ------------------------------------------------------------------

TEST_F(TurretTest, RocketTurretsWithOneStartTimeAttackTogetherThenEachAtItsOwnPeriod) {
    gunAt({0, 1, 60});
    TemplateRef turretTemplate;
    ASSERT_EQ(e.scenes().templates().get("PackRocketTurret", turretTemplate), "");
    std::vector<packs::RocketTurret*> turrets;
    for (float x : {-10.0f, 10.0f}) {
        SceneObject* o = e.world().instantiate(turretTemplate, {x, 0, 0}, Quat::identity());
        o->addComponent<game::EnemyTurretAI>().startTime = 3;
        turrets.push_back(o->getComponent<packs::RocketTurret>());
    }
    // A launch shows as one loaded tube fewer.
    auto loaded = [](const packs::RocketTurret& t) {
        int n = 0;
        for (const auto& tube : t.tubes()) n += tube->isLoaded() ? 1 : 0;
        return n;
    };
    std::vector<std::vector<double>> launches(2);
    ticks(1); // the schedule starts here
    const double start = e.clock().nowPrecise();
    std::vector<int> last = {loaded(*turrets[0]), loaded(*turrets[1])};
    while (e.clock().nowPrecise() < 60) {
        ticks(1);
        for (int i = 0; i < 2; ++i) {
            const int now = loaded(*turrets[i]);
            if (now < last[i]) launches[i].push_back(e.clock().nowPrecise());
            last[i] = now;
        }
    }
    std::vector<double> periods;
    for (int i = 0; i < 2; ++i) {
        ASSERT_GE(launches[i].size(), 4u) << "turret " << i;
        EXPECT_NEAR(launches[i][0], start + 3, 0.011) << "turret " << i;
        const double period = launches[i][1] - launches[i][0];
        EXPECT_NEAR(period, std::round(period), 0.011) << "turret " << i;
        EXPECT_GE(std::round(period), 6) << "turret " << i;
        EXPECT_LE(std::round(period), 15) << "turret " << i;
        for (std::size_t k = 2; k < launches[i].size(); ++k)
            EXPECT_NEAR(launches[i][k] - launches[i][k - 1], period, 0.011)
                << "turret " << i << ", attack " << k;
        periods.push_back(std::round(period));
    }
    // Drawn once per turret: with this seed the two differ.
    EXPECT_NE(periods[0], periods[1]);
}

TEST_F(TurretTest, ARocketTurretNeedsAGunAndAPackTurretForItsSchedule) {
    struct Case {
        bool gun;
        bool packTurret;
        bool scheduled;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SceneObject* gun = c.gun ? &gunAt({0, 0, 30}) : nullptr;
        SceneObject& o = e.world().createObject("RocketTurret");
        auto* turret = c.packTurret ? &o.addComponent<packs::RocketTurret>() : nullptr;
        o.addComponent<game::EnemyTurretAI>();
        const std::size_t before = e.scheduler().pendingCalls();
        ticks(1);
        EXPECT_EQ(e.scheduler().pendingCalls() - before, c.scheduled ? 1u : 0u) << c.gun << c.packTurret;
        if (turret) {
            EXPECT_EQ(turret->Target.exists(), c.gun);
        }
        if (gun) e.world().destroyImmediate(*gun);
        e.world().destroyImmediate(o);
    }
}

// --- A whole duel, from scene data ---------------------------------------------------------

// The duel's assets carry copies of the shipped turret templates, so the run below shows what
// the missions get; a template changed in one place only fails here.
TEST(TurretDuel, ItsTemplatesAreTheShippedOnes) {
    const std::string root = SALVO_SOURCE_DIR;
    auto read = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    };
    for (const char* name : {"EnemyGunTurret", "EnemyRocketTurret", "PackRocketTurret", "PackRocket",
                             "Projectile", "ProjectileImpact", "MuzzleFlash", "RocketExplosion",
                             "BigExplosion", "FxExplosion", "TargetMarker"}) {
        const std::string shipped = read(root + "/assets/templates/" + name + ".json");
        EXPECT_FALSE(shipped.empty()) << name;
        EXPECT_EQ(read(root + "/tests/turret-assets/templates/" + name + ".json"), shipped) << name;
    }
}

TEST(TurretDuel, TheTurretsWreckAnIdleGunAndTheGameOverDialogOpens) {
    std::unique_ptr<Engine> eOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/tests/turret-assets"});
    Engine& e = *eOwner;
    e.setPhysics(makeBulletPhysics());
    ASSERT_EQ(e.scenes().loadBuildList(), "");
    ASSERT_EQ(e.scenes().loadNow("TurretDuel"), "");

    SceneObject* gun = e.world().findWithTag("Player");
    SceneObject* dialog = e.world().findByPath("Canvas/GameOver");
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(dialog, nullptr);
    auto* health = gun->getComponent<game::TargetBunker>();
    std::vector<aircombat::WeaponLauncher*> guns;
    std::vector<packs::PackRocketTube*> tubes;
    e.world().findComponents(guns);
    e.world().findComponents(tubes);
    ASSERT_EQ(guns.size(), 1u);
    ASSERT_EQ(tubes.size(), 4u);
    EXPECT_FALSE(dialog->activeSelf());

    bool rocketsLaunched = false;
    while (!dialog->activeSelf() && e.clock().nowPrecise() < 120) {
        e.frame(1.0 / 60);
        for (auto* t : tubes) rocketsLaunched = rocketsLaunched || !t->isLoaded();
    }
    ASSERT_TRUE(dialog->activeSelf()) << "health left " << health->BunkerHealth;
    EXPECT_TRUE(game::Pause::statics(e).Gameover);
    EXPECT_TRUE(rocketsLaunched);
    EXPECT_GT(guns[0]->salvos(), 0);
    EXPECT_FLOAT_EQ(health->BunkerHealth, 0);
    EXPECT_FALSE(health->enabled());
    EXPECT_FALSE(e.world().findByPath("Gun/First Person Controls/Player/TopViewCam")->activeSelf());

    // The wreck stays in the scene, still the turrets' target.
    const int salvos = guns[0]->salvos();
    for (int i = 0; i < 300; ++i) e.frame(1.0 / 60);
    EXPECT_EQ(e.world().findWithTag("Player"), gun);
    EXPECT_GT(guns[0]->salvos(), salvos);
    EXPECT_FLOAT_EQ(health->BunkerHealth, 0);
}

} // namespace
