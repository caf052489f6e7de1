// The two ready-made packs as the game uses them: the air-combat kit's weapon launcher and
// its projectiles, and the weapons pack's tubes, rockets, turrets and click-to-target
// controller. Flights and rays run through Bullet; the templates are the game's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/TargetBunker.h"
#include "engine/audio/Audio.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiRect.h"
#include "packs/aircombat/Projectile.h"
#include "packs/aircombat/WeaponLauncher.h"
#include "packs/weapons/MouseClickController.h"
#include "packs/weapons/PackRocket.h"
#include "packs/weapons/PackRocketTube.h"
#include "packs/weapons/RocketTurret.h"
#include "packs/weapons/ScreenRay.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

// Every "Damage" amount that reached its object.
class TestHitLog : public Component {
public:
    // In order of arrival, so the size tells one hit from several and an empty list means nothing
    // struck the object.
    std::vector<float> amounts;
    void Damage(float amount) { amounts.push_back(amount); }
};
ENGINE_COMPONENT(TestHitLog) {
    t.op("Damage", &TestHitLog::Damage);
}
void registerLocal(ComponentRegistry& r) {
    ENGINE_REGISTER(r, TestHitLog);
}

// The tolerance applies to each axis separately, not to the distance between the points.
void expectNear(Vec3 a, Vec3 b, float eps, const std::string& what = {}) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

class WeaponsTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> eOwner = withGame(
        {.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets", .components = {registerLocal}});
    Engine& e = *eOwner;

    explicit WeaponsTest(bool bullet = true) {
        if (bullet) e.setPhysics(makeBulletPhysics());
    }

    TemplateRef templ(const std::string& name) {
        TemplateRef t;
        EXPECT_EQ(e.scenes().templates().get(name, t), "") << name;
        return t;
    }
    SceneObject& spawn(const std::string& name, Vec3 at, Quat rot = Quat::identity()) {
        SceneObject* o = e.world().instantiate(templ(name), at, rot);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // A box collider of full size `size` centred on its object.
    SceneObject& box(const char* name, Vec3 at, Vec3 size, Transform* parent = nullptr) {
        SceneObject& o = e.world().createObject(name, parent);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>().setSize(size);
        return o;
    }
    SceneObject& ground() { return box("Ground", {0, -0.5f, 0}, {600, 1, 600}); }
    // Physics-tick frames; stops early once `until` holds. Returns the game time it stopped at.
    double run(double seconds, const std::function<bool()>& until = {}) {
        const double end = e.clock().nowPrecise() + seconds - 1e-9;
        while (e.clock().nowPrecise() < end) {
            e.frame(0.02);
            if (until && until()) break;
        }
        return e.clock().nowPrecise();
    }
    template <class T> std::size_t count() {
        std::vector<T*> all;
        e.world().findComponents<T>(all);
        return all.size();
    }
    std::size_t named(const std::string& name) {
        std::size_t n = 0;
        for (SceneObject* o : e.world().objects())
            if (o->name() == name && !o->destroyPending()) ++n;
        return n;
    }
    bool heard(const char* clip) {
        for (const SoundPlay& s : e.audio().recentSounds())
            if (s.clip.name == clip) return true;
        return false;
    }
};

// For tests that look only at how shots leave the launcher: number, direction, sound and
// ammunition. Nothing here has to be hit.
class WeaponsWithoutPhysicsTest : public WeaponsTest {
protected:
    WeaponsWithoutPhysicsTest() : WeaponsTest(false) {}
};

// --- The air-combat kit's weapon launcher -----------------------------------------------

TEST_F(WeaponsWithoutPhysicsTest, LauncherFiresOnlyAfterItsIntervalAndWhileItHasAmmunition) {
    // One request every frame tick (0.02 s) for one second.
    struct Case {
        int ammo;
        bool infinite;
        float interval;
        int salvos;
        int ammoLeft;
    };
    const Case cases[] = {
        {100, false, 0, 50, 50}, {100, false, 0.09f, 10, 90}, {3, false, 0.09f, 3, 0},
        {0, false, 0, 0, 0},     {0, true, 0.09f, 10, 0},
    };
    for (const Case& c : cases) {
        SceneObject& o = e.world().createObject("Gun");
        auto& w = o.addComponent<aircombat::WeaponLauncher>();
        w.Projectile = templ("Projectile");
        w.Ammo = c.ammo;
        w.InfinityAmmo = c.infinite;
        w.FireInterval = c.interval;
        const std::size_t before = count<aircombat::Projectile>();
        for (int i = 0; i < 50; ++i) {
            e.frame(0.02);
            w.Shoot();
        }
        const std::string what =
            "ammo " + std::to_string(c.ammo) + ", interval " + std::to_string(c.interval);
        EXPECT_EQ(w.salvos(), c.salvos) << what;
        EXPECT_EQ(w.Ammo, c.ammoLeft) << what;
        EXPECT_EQ(count<aircombat::Projectile>() - before, std::size_t(c.salvos)) << what;
        e.world().destroyImmediate(o);
        std::vector<aircombat::Projectile*> left;
        e.world().findComponents(left);
        for (auto* p : left) e.world().destroyImmediate(p->object());
    }
}

TEST_F(WeaponsWithoutPhysicsTest, ASalvoLeavesAlongEachMuzzleWithItsFlash) {
    SceneObject& turret = e.world().createObject("Turret");
    turret.transform().setEulerAngles({0, 90, 0}); // facing +x
    auto& w = turret.addComponent<aircombat::WeaponLauncher>();
    w.Projectile = templ("Projectile");
    w.MuzzleFlash = templ("MuzzleFlash");
    w.NumBullet = 3;
    // Without muzzle points the launcher itself is the muzzle.
    w.Shoot();
    std::vector<aircombat::Projectile*> shots;
    e.world().findComponents(shots);
    ASSERT_EQ(shots.size(), 3u);
    for (auto* p : shots) expectNear(p->velocity(), Vec3{p->Speed, 0, 0}, 1e-3f, "own orientation");
    EXPECT_EQ(named("MuzzleFlash"), 1u);

    for (auto* p : shots) e.world().destroyImmediate(p->object());
    SceneObject& left = e.world().createObject("Left", &turret.transform());
    SceneObject& up = e.world().createObject("Up", &turret.transform());
    up.transform().setLocalEulerAngles({-30, 0, 0});
    w.MuzzlePoints = {&left.transform(), &up.transform()};
    w.NumBullet = 2;
    run(0.6); // past the interval
    w.Shoot();
    e.world().findComponents(shots);
    ASSERT_EQ(shots.size(), 4u);
    int raised = 0;
    for (auto* p : shots) {
        const Vec3 v = p->velocity() / p->Speed;
        if (std::fabs(v.y - 0.5f) < 1e-4f)
            ++raised;
        else
            expectNear(v, {1, 0, 0}, 1e-4f, "level muzzle");
    }
    EXPECT_EQ(raised, 2);
    // One flash at each muzzle, riding on it.
    EXPECT_EQ(left.transform().childCount(), 1u);
    EXPECT_EQ(up.transform().childCount(), 1u);
}

TEST_F(WeaponsWithoutPhysicsTest, SpreadScattersTheShotsWithinItsCone) {
    SceneObject& o = e.world().createObject("Gun");
    auto& w = o.addComponent<aircombat::WeaponLauncher>();
    w.Projectile = templ("Projectile");
    w.NumBullet = 40;
    w.Spread = 3;
    w.Shoot();
    std::vector<aircombat::Projectile*> shots;
    e.world().findComponents(shots);
    ASSERT_EQ(shots.size(), 40u);
    float widest = 0;
    for (auto* p : shots) widest = std::max(widest, angleBetween(p->velocity(), Vec3::forward()));
    // The lower bound shows that the spread is applied at all; it needs just one of the 40 shots
    // to stray that far.
    EXPECT_GT(widest, 0.5f);
    // The limit allows for 3 on each of two axes at once, which makes 3 times the square root of
    // 2, about 4.24, on the diagonal.
    EXPECT_LE(widest, 3 * std::sqrt(2.0f) + 1e-3f);
}

// The two angles of a shot come from the random source in one order whatever the compiler:
// the desktop's and the browser's builds fire the same shots.
TEST_F(WeaponsWithoutPhysicsTest, SpreadDrawsTheYawThenThePitch) {
    SceneObject& o = e.world().createObject("Gun");
    auto& w = o.addComponent<aircombat::WeaponLauncher>();
    w.Projectile = templ("Projectile");
    w.Spread = 3;
    Random next = e.random();
    const float yaw = next.range(-3.0f, 3.0f);
    const float pitch = next.range(-3.0f, 3.0f);
    w.Shoot();
    std::vector<aircombat::Projectile*> shots;
    e.world().findComponents(shots);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->transform().rotation(), Quat::euler(pitch, yaw, 0));
}

TEST_F(WeaponsWithoutPhysicsTest, TheShotIsHeardOnlyWhileSoundIsOne) {
    struct Case {
        std::optional<int> sound;
        bool heard;
    };
    const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}};
    for (const Case& c : cases) {
        e.prefs().setBackend(nullptr); // a fresh store for each case
        if (c.sound) e.prefs().setInt("sound", *c.sound);
        e.audio().clearRecentSounds();
        SceneObject& o = e.world().createObject("Gun");
        auto& w = o.addComponent<aircombat::WeaponLauncher>();
        w.Sound = {"sounds/shot1.wav"};
        w.Shoot();
        EXPECT_EQ(w.salvos(), 1);
        EXPECT_EQ(heard("sounds/shot1.wav"), c.heard) << (c.sound ? std::to_string(*c.sound) : "absent");
        e.world().destroyImmediate(o);
    }
}

// --- Projectiles ----------------------------------------------------------------------------

TEST_F(WeaponsTest, NoSpeedCarriesAProjectileThroughAThinWall) {
    // In one 0.02 s tick these speeds cover 0.8, 8 and 80 units, against a wall 0.02 thick. At
    // 4000 the first step alone would pass both boxes, so a check of end positions only would miss
    // them.
    for (float speed : {40.0f, 400.0f, 4000.0f}) {
        SceneObject& wall = box("Wall", {0, 0, 10}, {4, 4, 0.02f});
        auto& wallLog = wall.addComponent<TestHitLog>();
        SceneObject& behind = box("Behind", {0, 0, 20}, {4, 4, 1});
        auto& behindLog = behind.addComponent<TestHitLog>();
        SceneObject& gun = e.world().createObject("Gun");
        auto& w = gun.addComponent<aircombat::WeaponLauncher>();
        w.Projectile = templ("Projectile");
        e.frame(0.02);
        w.Shoot();
        std::vector<aircombat::Projectile*> shots;
        e.world().findComponents(shots);
        ASSERT_EQ(shots.size(), 1u);
        shots[0]->Speed = speed;
        shots[0]->Damage = 7;
        // The shot has already left with the template's values, so it is launched again after its
        // speed and damage are changed. The gun is passed as its owner.
        shots[0]->launch(&gun);
        run(1, [&] { return !wallLog.amounts.empty(); });
        // One more frame after the hit gives a shot that wrongly went on the chance to show up in
        // the second box's log.
        e.frame(0.02);

        const std::string what = "speed " + std::to_string(speed);
        EXPECT_EQ(wallLog.amounts, std::vector<float>{7}) << what;
        EXPECT_TRUE(behindLog.amounts.empty()) << what;
        EXPECT_EQ(count<aircombat::Projectile>(), 0u) << what;
        // One impact per speed holds only because the loop below destroys it before the next speed
        // is tried.
        ASSERT_EQ(named("ProjectileImpact"), 1u) << what;
        for (SceneObject* o : e.world().objects())
            if (o->name() == "ProjectileImpact") {
                // The near face of the wall is at 10 - 0.02 / 2 = 9.99, and the impact belongs
                // there rather than at the wall's centre.
                expectNear(o->transform().position(), {0, 0, 9.99f}, 0.02f, what);
                // Facing back out of the wall, the way it was hit from.
                expectNear(o->transform().forward(), {0, 0, -1}, 1e-3f, what);
                e.world().destroyImmediate(*o);
                break;
            }
        for (SceneObject* o : {&wall, &behind, &gun}) e.world().destroyImmediate(*o);
    }
}

TEST_F(WeaponsTest, TheIntegerDamageWearsDownTheTargetHit) {
    ground();
    SceneObject& gun = box("PlayerGun", {0, 1, 15}, {3, 2, 3});
    gun.setTag("Player");
    auto& health = gun.addComponent<game::TargetBunker>();
    SceneObject& turret = e.world().createObject("Turret");
    turret.transform().setPosition({0, 1, 0});
    auto& w = turret.addComponent<aircombat::WeaponLauncher>();
    w.Projectile = templ("Projectile");
    w.FireInterval = 0.09f;
    w.InfinityAmmo = true;
    for (int i = 0; i < 5; ++i) {
        w.Shoot();
        // Slightly longer than the 0.09 s interval, so each of the five requests fires.
        run(0.1);
    }
    // Time for the last shot to cover the 13.5 units to the near face of the gun's box.
    run(0.5);
    // The shipped projectile does 2.
    EXPECT_FLOAT_EQ(health.BunkerHealth, 90);
}

TEST_F(WeaponsTest, ProjectilesFlyThroughTheirOwnersOwnParts) {
    struct Case {
        bool ownerIsTheTurret;
        const char* firstHit;
    };
    const Case cases[] = {{true, "Target"}, {false, "Shield"}};
    for (const Case& c : cases) {
        // The launcher sits inside the turret's box, with a shield of the turret's in front.
        SceneObject& turret = box("Turret", {0, 0, 0}, {3, 3, 3});
        turret.setTag("Enemy");
        SceneObject& head = e.world().createObject("Head", &turret.transform());
        SceneObject& shield = box("Shield", {0, 0, 2}, {2, 2, 0.2f}, &head.transform());
        auto& shieldLog = shield.addComponent<TestHitLog>();
        SceneObject& target = box("Target", {0, 0, 12}, {2, 2, 2});
        auto& targetLog = target.addComponent<TestHitLog>();
        SceneObject& stranger = e.world().createObject("Stranger");
        auto& w = head.addComponent<aircombat::WeaponLauncher>();
        w.Projectile = templ("Projectile");
        if (!c.ownerIsTheTurret) w.Owner = &stranger;
        e.frame(0.02);
        w.Shoot();
        run(1, [&] { return !shieldLog.amounts.empty() || !targetLog.amounts.empty(); });
        EXPECT_EQ(std::string(shieldLog.amounts.empty() ? "Target" : "Shield"), c.firstHit);
        EXPECT_EQ(shieldLog.amounts.size() + targetLog.amounts.size(), 1u);
        for (SceneObject* o : {&turret, &target, &stranger}) e.world().destroyImmediate(*o);
        e.frame(0.02);
    }
}

// --- Rocket tubes and their rockets ------------------------------------------------------

TEST_F(WeaponsTest, ALoadedRocketDetonatesInItsTubeAndHurtsNobody) {
    SceneObject& turret = box("Turret", {0, 0, 0}, {3, 3, 3});
    auto& turretLog = turret.addComponent<TestHitLog>();
    auto& tube = turret.addComponent<packs::PackRocketTube>();
    tube.Rocket = templ("PackRocket");
    // The tube loads its rocket when it starts, which takes a frame.
    e.frame(0.02);
    ASSERT_TRUE(tube.isLoaded());
    // Read before detonating, because the rocket is no longer there to ask afterwards.
    const Vec3 at = tube.loadedRocket()->transform().position();

    tube.detonateLoadedRocket();
    EXPECT_FALSE(tube.isLoaded());
    tube.detonateLoadedRocket(); // nothing left to set off
    e.frame(0.02);
    EXPECT_EQ(count<packs::PackRocket>(), 0u);
    ASSERT_EQ(named("RocketExplosion"), 1u);
    for (SceneObject* o : e.world().objects())
        if (o->name() == "RocketExplosion") expectNear(o->transform().position(), at, 1e-4f);
    // The rocket went off inside the turret's own box, and still no damage reached it.
    EXPECT_TRUE(turretLog.amounts.empty());
}

TEST_F(WeaponsTest, AnExplodingEnemyTurretSetsOffEveryLoadedRocket) {
    SceneObject& gun = box("PlayerGun", {0, 1, 8}, {3, 2, 3});
    gun.setTag("Player");
    auto& gunHealth = gun.addComponent<game::TargetBunker>();
    SceneObject& turret = spawn("EnemyRocketTurret", {0, 0, 0});
    e.frame(0.02);
    auto* rt = turret.getComponent<packs::RocketTurret>();
    ASSERT_EQ(rt->tubes().size(), 4u);
    rt->tubes()[1]->detonateLoadedRocket(); // one tube already empty
    e.frame(0.02);
    ASSERT_EQ(named("RocketExplosion"), 1u);

    turret.getComponent<game::TargetBunker>()->BunkerHealth = 0;
    e.frame(0.02);
    e.frame(0.02);
    // The turret's own explosion, and its three loaded rockets beside the first one.
    EXPECT_EQ(named("BigExplosion"), 1u);
    EXPECT_EQ(named("RocketExplosion"), 4u);
    EXPECT_EQ(count<packs::PackRocket>(), 0u);
    EXPECT_FLOAT_EQ(gunHealth.BunkerHealth, 100);
}

TEST_F(WeaponsTest, TubeSoundsFollowTheSoundSwitch) {
    // "sound" when the tube starts, then when it launches.
    struct Case {
        std::optional<int> atStart;
        std::optional<int> atLaunch;
        bool loadingObject;
        bool launchHeard;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true},
        {1, 1, true, true},
        {0, 0, false, false},
        {2, 2, false, false},
        {1, 0, true, false},
        {0, 1, false, true},
    };
    for (const Case& c : cases) {
        e.prefs().setBackend(nullptr); // a fresh store for each case
        if (c.atStart) e.prefs().setInt("sound", *c.atStart);
        SceneObject& o = e.world().createObject("Tube");
        auto& tube = o.addComponent<packs::PackRocketTube>();
        tube.Rocket = templ("PackRocket");
        tube.LaunchSound = {"sounds/launch.wav"};
        tube.LoadSound = {"sounds/click.wav"};
        e.frame(0.02);
        if (c.atLaunch) e.prefs().setInt("sound", *c.atLaunch);
        e.audio().clearRecentSounds();
        ASSERT_NE(tube.launch(30, {}, &o, ""), nullptr);
        const std::string what = (c.atStart ? std::to_string(*c.atStart) : "absent") + " then " +
                                 (c.atLaunch ? std::to_string(*c.atLaunch) : "absent");
        EXPECT_EQ(tube.loadingSound() != nullptr, c.loadingObject) << what;
        EXPECT_EQ(o.transform().find("LoadingSound") != nullptr, c.loadingObject) << what;
        EXPECT_EQ(heard("sounds/launch.wav"), c.launchHeard) << what;
        // The loading sound plays as the next rocket goes in.
        tube.Reload();
        EXPECT_EQ(heard("sounds/click.wav"), c.loadingObject) << what;
        e.world().destroyImmediate(o);
        for (SceneObject* r : e.world().objects())
            if (r->getComponent<packs::PackRocket>()) e.world().destroyImmediate(*r);
    }
}

// --- Rocket turrets ------------------------------------------------------------------------

class RocketTurretTest : public WeaponsTest {
protected:
    // The closing frame starts the turret and loads its tubes. Tests rely on beginning with both
    // tubes full.
    RocketTurretTest() {
        ground();
        turretObject = &spawn("PackRocketTurret", {0, 0, 0});
        turret = turretObject->getComponent<packs::RocketTurret>();
        e.frame(0.02);
    }
    // Raises the box by half its height, so it stands on the given point instead of being sunk
    // into it. log_ is pointed at the newest gun, and must not be read once that gun is destroyed
    // until another is made.
    SceneObject& gunAt(Vec3 at) {
        SceneObject& g = box("Gun", at + Vec3{0, 1, 0}, {2, 2, 2});
        log_ = &g.addComponent<TestHitLog>();
        return g;
    }
    int loaded() const {
        int n = 0;
        for (const auto& t : turret->tubes()) n += t->isLoaded() ? 1 : 0;
        return n;
    }
    // Rockets waiting in their tubes are PackRocket components too, so they have to be filtered
    // out by their flying state.
    std::size_t flying() {
        std::vector<packs::PackRocket*> all;
        e.world().findComponents(all);
        return std::size_t(std::count_if(all.begin(), all.end(), [](auto* r) { return r->flying(); }));
    }
    bool aimWithin(double seconds) {
        run(seconds, [&] { return turret->isAimingAtTarget(); });
        // Asked again because run also returns when the time is up, without saying which of the
        // two ended it.
        return turret->isAimingAtTarget();
    }

    SceneObject* turretObject = nullptr;
    packs::RocketTurret* turret = nullptr;
    TestHitLog* log_ = nullptr;
};

TEST_F(RocketTurretTest, TurnsAndElevatesAtItsLimitedRates) {
    SceneObject& gun = gunAt({60, 0, 0}); // a quarter turn to the right
    turret->Target = &gun.transform();
    e.frame(0.02);
    // After a single frame the turret has turned by its rate times 0.02 s and no more, however far
    // off the target is.
    EXPECT_NEAR(turret->yaw(), turret->TurnSpeed * 0.02f, 1e-4f);
    EXPECT_NEAR(turret->elevation(), turret->ElevationSpeed * 0.02f, 1e-4f);
    EXPECT_NEAR(turret->desiredYaw(), 90, 0.5f);
    EXPECT_FALSE(turret->isAimingAtTarget());
    run(1);
    // The first frame and the 50 of this second make 1.02 s, and the turret is still turning at
    // its full rate.
    EXPECT_NEAR(turret->yaw(), turret->TurnSpeed * 1.02f, 0.05f);
    EXPECT_FALSE(turret->isAimingAtTarget());
    EXPECT_TRUE(aimWithin(2));
    // The head has turned and the cradle risen with it: the tubes point along the turret's aim.
    const Vec3 tubeAxis = turret->tubes()[0]->transform().forward();
    // Yaw is measured from +z towards +x, hence x before z, and the elevation is the arcsine of
    // the unit axis's height. Both are read from the tube itself, not from the turret's own
    // numbers.
    EXPECT_NEAR(std::atan2(tubeAxis.x, tubeAxis.z) * kRadToDeg, 90, 1.6f);
    EXPECT_NEAR(std::asin(tubeAxis.y) * kRadToDeg, turret->desiredElevation(), 1.6f);
}

TEST_F(RocketTurretTest, BallisticRocketsLandOnTheTargetWithTheirFloatDamage) {
    // RocketSpeed 40 reaches about 163 units on flat ground.
    struct Case {
        Vec3 at;
    };
    const Case cases[] = {{{0, 0, 30}}, {{-50, 0, 50}}, {{0, 0, 120}}, {{40, 6, 40}}, {{-20, 3, -25}}};
    for (const Case& c : cases) {
        SceneObject& gun = gunAt(c.at);
        turret->Target = &gun.transform();
        ASSERT_TRUE(aimWithin(8)) << c.at.x << "," << c.at.z;
        for (const auto& t : turret->tubes()) t->loadedRocket()->Damage = 12.5f;
        turret->Fire();
        run(10, [&] { return !log_->amounts.empty() || flying() == 0; });
        EXPECT_EQ(log_->amounts, std::vector<float>{12.5f})
            << "target at " << c.at.x << "," << c.at.y << "," << c.at.z;
        e.world().destroyImmediate(gun);
        run(4.1); // reloaded
    }
}

TEST_F(RocketTurretTest, ATargetOutOfReachIsNeverAimedAt) {
    // Well beyond the 163 units or so that a ballistic rocket can reach.
    SceneObject& gun = gunAt({0, 0, 400});
    turret->Target = &gun.transform();
    run(5);
    EXPECT_FALSE(turret->hasFiringSolution());
    EXPECT_FALSE(turret->isAimingAtTarget());
    turret->Fire();
    // Without a firing solution Fire does nothing, so both rockets are still in their tubes.
    EXPECT_EQ(loaded(), 2);
    // Homing rockets need no arc: the same target is in reach for them.
    turret->Homing = true;
    EXPECT_TRUE(aimWithin(3));
}

TEST_F(RocketTurretTest, ASettledTurretAnswersANewSpeedAndAHeadTurnedByHand) {
    SceneObject& gun = gunAt({0, 0, 60});
    turret->Target = &gun.transform();
    ASSERT_TRUE(aimWithin(4));
    run(2);
    const float before = turret->desiredElevation();
    turret->RocketSpeed *= 2;
    e.frame(0.02);
    EXPECT_LT(turret->desiredElevation(), before - 1) << "a faster rocket takes a flatter arc";
    ASSERT_TRUE(aimWithin(4));
    run(2);
    Transform& head = turret->Head ? *turret->Head : turret->transform();
    const Quat held = head.localRotation();
    head.setLocalRotation(Quat::euler(0, 30, 0) * held);
    e.frame(0.02);
    EXPECT_LT(angleBetween(head.localRotation(), held), 1e-3f) << "the turret holds its head where it aims";
}

TEST_F(RocketTurretTest, SingleFireTakesTheNextLoadedTubeAndTubesReloadThemselves) {
    SceneObject& gun = gunAt({0, 0, 60});
    turret->Target = &gun.transform();
    ASSERT_TRUE(aimWithin(4));
    EXPECT_FALSE(turret->needsReloading());
    const auto& tubes = turret->tubes();
    turret->Fire();
    EXPECT_FALSE(tubes[0]->isLoaded());
    EXPECT_TRUE(tubes[1]->isLoaded());
    EXPECT_TRUE(turret->needsReloading());
    turret->Fire();
    EXPECT_FALSE(tubes[1]->isLoaded());
    turret->Fire(); // nothing left
    // No frame has run since the first Fire, so both rockets are still in the air and neither tube
    // has reloaded: two components, not three.
    EXPECT_EQ(count<packs::PackRocket>(), 2u);
    const double fired = e.clock().nowPrecise();
    const double reloaded = run(turret->ReloadTime + 1, [&] { return !turret->needsReloading(); });
    // Reloading can only be noticed at the end of a frame, so the time may be off by one 0.02 s
    // step, plus a little for rounding.
    EXPECT_NEAR(reloaded - fired, turret->ReloadTime, 0.021);
    EXPECT_EQ(loaded(), 2);
    // Round the tubes again, from the first.
    turret->Fire();
    EXPECT_FALSE(tubes[0]->isLoaded());
}

TEST_F(RocketTurretTest, AVolleyEmptiesEveryTubeAndIgnoresFireWhileItRuns) {
    SceneObject& gun = gunAt({0, 0, 60});
    turret->Target = &gun.transform();
    turret->VolleyFire = true;
    turret->VolleyInterval = 0.3f;
    ASSERT_TRUE(aimWithin(4));
    turret->Fire();
    EXPECT_TRUE(turret->volleyRunning());
    EXPECT_EQ(loaded(), 1); // the first tube at once
    run(0.1);
    // 0.1 s into the 0.3 s interval. If this call were not ignored, the second tube would empty
    // early.
    turret->Fire();
    EXPECT_EQ(loaded(), 1);
    // Now 0.4 s after the first rocket, past the interval, so the second has left and ended the
    // volley.
    run(0.3);
    EXPECT_EQ(loaded(), 0);
    EXPECT_FALSE(turret->volleyRunning());
    run(2);
    // The rockets need about 1.5 s for the 60 units, so both have landed by now, one hit each.
    EXPECT_EQ(log_->amounts.size(), 2u);
}

TEST_F(RocketTurretTest, HomingRocketsFollowATargetThatMoves) {
    struct Case {
        bool homing;
        bool hit;
    };
    const Case cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SceneObject& gun = gunAt({0, 0, 70});
        turret->Target = &gun.transform();
        turret->Homing = c.homing;
        ASSERT_TRUE(aimWithin(4));
        turret->Fire();
        EXPECT_EQ(flying(), 1u);
        run(0.3);
        gun.transform().setPosition({15, 1, 60});
        run(6, [&] { return !log_->amounts.empty(); });
        EXPECT_EQ(!log_->amounts.empty(), c.hit) << (c.homing ? "homing" : "ballistic");
        e.world().destroyImmediate(gun);
        run(4.1);
    }
}

// --- Click to target ---------------------------------------------------------------------

class ClickToTargetTest : public WeaponsTest {
protected:
    ClickToTargetTest() {
        ground();
        camera = &e.world().createObject("Main Camera");
        camera->setTag("MainCamera");
        camera->transform().setPosition({5, 20, 10});
        camera->transform().setEulerAngles({90, 0, 0}); // straight down, screen top towards +z
        cam = &camera->addComponent<Camera>();
        for (int i = 0; i < 2; ++i)
            turrets.push_back(
                spawn("PackRocketTurret", {float(10 * i), 0, -20}).getComponent<packs::RocketTurret>());
        SceneObject& enemy = spawn("EnemyRocketTurret", {0, 0, 40});
        enemyTurret = enemy.getComponent<packs::RocketTurret>();
        SceneObject& c = e.world().createObject("MouseClick");
        mouse = &c.addComponent<packs::MouseClickController>();
        mouse->Marker = templ("TargetMarker");
        mouse->ExcludeTag = "Enemy";
        e.frame(0.02);
    }
    void tap(Vec2 at, PointerPhase phase = PointerPhase::Began) {
        FrameInput in;
        in.pointers.push_back({0, phase, at});
        e.frame(0.02, std::move(in));
    }
    Vec3 marker() { return mouse->targetLocation()->position(); }

    SceneObject* camera = nullptr;
    Camera* cam = nullptr;
    std::vector<packs::RocketTurret*> turrets;
    packs::RocketTurret* enemyTurret = nullptr;
    packs::MouseClickController* mouse = nullptr;
};

TEST_F(ClickToTargetTest, ATapOnTheGroundMovesTheMarkerAndTargetsEveryCollectedTurret) {
    ASSERT_NE(mouse->targetLocation(), nullptr);
    EXPECT_TRUE(approxEqual(marker(), Vec3::zero()));
    ASSERT_EQ(mouse->availableTurrets.size(), 2u);
    for (auto* t : turrets) EXPECT_FALSE(t->Target);

    const float tanHalf = std::tan(30 * kDegToRad), aspect = 1280.0f / 720.0f;
    struct Case {
        Vec2 tap;
        Vec3 ground;
    };
    const Case cases[] = {
        {{640, 360}, {5, 0, 10}},
        {{0, 0}, {5 - 20 * tanHalf * aspect, 0, 10 + 20 * tanHalf}},
        {{1280, 720}, {5 + 20 * tanHalf * aspect, 0, 10 - 20 * tanHalf}},
        {{960, 180}, {5 + 10 * tanHalf * aspect, 0, 10 + 10 * tanHalf}},
    };
    for (const Case& c : cases) {
        tap(c.tap);
        expectNear(marker(), c.ground, 1e-3f, std::to_string(c.tap.x) + "," + std::to_string(c.tap.y));
    }
    for (auto* t : turrets) EXPECT_EQ(t->Target.get(), mouse->targetLocation());
    EXPECT_FALSE(enemyTurret->Target.get() == mouse->targetLocation());
}

TEST_F(ClickToTargetTest, OnlyAFreshTapOnTheWorldPlacesTheMarker) {
    SceneObject& canvas = e.world().createObject("Canvas");
    canvas.addComponent<UiCanvas>().referenceResolution = {1280, 720};
    SceneObject& button = e.world().createObject("FireButton", &canvas.transform());
    UiRect& rect = button.addComponent<UiRect>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.size = {200, 100}; // the bottom-left corner of the screen
    button.addComponent<UiButton>();
    e.frame(0.02);

    struct Case {
        const char* what;
        Vec2 at;
        PointerPhase phase;
    };
    const Case cases[] = {
        {"a finger still moving", {640, 360}, PointerPhase::Moved},
        {"a finger lifting", {640, 360}, PointerPhase::Ended},
        {"a tap on a button", {100, 680}, PointerPhase::Began},
    };
    for (const Case& c : cases) {
        tap(c.at, c.phase);
        EXPECT_TRUE(approxEqual(marker(), Vec3::zero())) << c.what;
        tap(c.at, PointerPhase::Ended);
    }
    // Sky above the horizon: the ray hits nothing and the marker stays put.
    camera->transform().setEulerAngles({-10, 0, 0});
    tap({640, 360});
    EXPECT_TRUE(approxEqual(marker(), Vec3::zero()));
    for (auto* t : turrets) EXPECT_FALSE(t->Target);
}

TEST_F(ClickToTargetTest, AnOrthographicCameraCastsStraightDownFromTheTapPoint) {
    cam->orthographic = true;
    cam->orthographicSize = 8;
    tap({320, 180});
    // The size is half the view's height, 8, and the tap is halfway out to the left and the top: x
    // = 5 - 0.5 * 8 * 1.78 = -2.11 and z = 10 + 4 = 14. The camera's height plays no part.
    expectNear(marker(), {5 - 0.5f * 8 * 1280.0f / 720.0f, 0, 10 + 0.5f * 8}, 1e-3f);
    const packs::Ray r = packs::screenPointToRay(*cam, {320, 180}, {1280, 720});
    // The tap is off centre, where a perspective camera would give a slanted ray.
    expectNear(r.direction, {0, -1, 0}, 1e-5f);
}

TEST_F(ClickToTargetTest, AMarkerPlacedInTheSceneStartsAtTheOrigin) {
    SceneObject& flag = e.world().createObject("Flag");
    flag.transform().setPosition({30, 0, 30});
    SceneObject& c = e.world().createObject("SecondController");
    auto& m = c.addComponent<packs::MouseClickController>();
    // Set before the frame that starts the controller, which then uses this object as its marker
    // and moves it from {30, 0, 30} to the origin.
    m.TargetMarker = &flag.transform();
    e.frame(0.02);
    EXPECT_TRUE(approxEqual(flag.transform().position(), Vec3::zero()));
    // No tag excluded: every turret of the scene, the enemy's too.
    EXPECT_EQ(m.availableTurrets.size(), 3u);
}

} // namespace
