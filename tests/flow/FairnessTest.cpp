// Whether the missions are fair, measured by a player that is a program: the scripted gunner
// plays each mission with gun 1 through the HUD, seeing only what a player sees. Every run is
// the executable's headless game (Bullet, Recast, frames of 1/60 s), so it is deterministic.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/PrefKeys.h"
#include "common/TargetBunker.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "flow/MissionStars.h"
#include "flow/Pause.h"
#include "tools/gunner/Gunner.h"
#include "tools/gunner/MissionRig.h"

namespace {

const std::string kAssets = std::string(SALVO_SOURCE_DIR) + "/assets";

// What a won mission paid by its end, and the stars of that win.
struct Pay {
    int cash = 0, stars = 0, starReward = 0;
};

gunner::Result play(int mission, bool moversOnly = false, Pay* pay = nullptr, bool newcomer = false) {
    gunner::MissionRig rig(kAssets, 1);
    EXPECT_EQ(rig.load(mission), "");
    gunner::Gunner g(
        rig.engine(), [&](engine::FrameInput in) { rig.frame(std::move(in)); }, rig.dt());
    g.setMoversOnly(moversOnly);
    g.setNewcomer(newcomer);
    gunner::Result r = g.play(600);
    rig.frame(); // the win's rewards
    if (pay) {
        pay->cash = rig.engine().prefs().read(game::prefs::kCash);
        if (const auto* c = rig.engine().world().findByName("controller"))
            if (const auto* m = c->getComponent<game::MissionStars>()) {
                pay->stars = m->won();
                pay->starReward = m->StarReward;
            }
    }
    std::printf("mission %d%s: %s in %d shots (%d hits), %.1f s of game time, armour %.1f of %.1f\n", mission,
                newcomer ? " as a newcomer" : "",
                r.won    ? "won"
                : r.lost ? "lost"
                         : "not finished",
                r.shots, r.hits, r.gameTime, r.armour, r.armourStart);
    return r;
}

} // namespace

TEST(Fairness, GunOneWinsTheFirstMissionInTwelveShotsAndThreeMinutes) {
    const gunner::Result r = play(1);
    ASSERT_TRUE(r.won) << r.enemiesLeft << " targets left";
    EXPECT_LE(r.shots, 12);
    EXPECT_LE(r.gameTime, 180);
}

// Also the economy: winning missions 1-4 once with gun 1 buys gun 2, even with the one star of
// the win alone (the stars beyond it are taken off what the gunner earned).
TEST(Fairness, GunOneWinsEveryMissionWithArmourToSpareEachLongerThanTheOneBefore) {
    double before = 0;
    int total = 0;
    for (int mission = 1; mission <= 4; ++mission) {
        Pay pay;
        const gunner::Result r = play(mission, false, &pay);
        total += pay.cash - (pay.stars - 1) * pay.starReward;
        std::printf("mission %d paid %d (%d stars)\n", mission, pay.cash, pay.stars);
        ASSERT_TRUE(r.won) << "mission " << mission << ": " << r.enemiesLeft << " targets left after "
                           << r.shots << " shots, armour " << r.armour;
        EXPECT_GE(r.armourPercent(), 40) << "mission " << mission;
        EXPECT_GT(r.gameTime, before * 1.05) << "mission " << mission << " is no longer than the one before";
        before = r.gameTime;
    }
    std::printf("missions 1-4 won once, one star each: %d\n", total);
    EXPECT_GE(total, 15000) << "gun 2's price";
}

TEST(Fairness, AnIdleGunSurvivesNinetySecondsInEveryMission) {
    for (int mission = 1; mission <= 4; ++mission) {
        gunner::MissionRig rig(kAssets, 1);
        ASSERT_EQ(rig.load(mission), "");
        auto& gun = *rig.engine().world().findWithTag("Player")->getComponent<game::TargetBunker>();
        const float start = gun.BunkerHealth;
        rig.frame(); // the mission's start clears the last one's outcome
        while (rig.engine().clock().now() < 90 && !game::Pause::statics(rig.engine()).Gameover) rig.frame();
        EXPECT_FALSE(game::Pause::statics(rig.engine()).Gameover)
            << "mission " << mission << ": the gun fell after " << rig.engine().clock().now() << " s";
        // The enemy does fire: the idle gun is worn down.
        EXPECT_LT(gun.BunkerHealth, start) << "mission " << mission;
    }
}

TEST(Fairness, PatrolsFallToShotsThatLeadThem) {
    // Missions 2 and 4 have two patrols each: light ones in mission 2 (a hit apiece), two hits
    // apiece in mission 4.
    struct Case {
        int mission, hits, shots;
    } cases[] = {{2, 2, 4}, {4, 4, 7}};
    for (const Case& c : cases) {
        const gunner::Result r = play(c.mission, true);
        EXPECT_GE(r.hits, c.hits) << "mission " << c.mission;
        EXPECT_LE(r.shots, c.shots) << "mission " << c.mission << ": " << r.hits << " hits";
    }
}

TEST(Fairness, ANewcomerWinsEveryMissionWithGunOneEachLongerAndTheSecondInHalfAgainTheFirstsShots) {
    // Aiming where it sees a target (or the lead marker, on by default in missions 1 and 2),
    // leading nothing itself and throwing every third shot.
    double before = 0;
    int firstShots = 0;
    for (int mission = 1; mission <= 4; ++mission) {
        const gunner::Result r = play(mission, false, nullptr, true);
        ASSERT_TRUE(r.won) << "mission " << mission << ": " << r.enemiesLeft << " targets left after "
                           << r.shots << " shots, armour " << r.armour;
        EXPECT_GT(r.gameTime, before) << "mission " << mission << " is no longer than the one before";
        before = r.gameTime;
        if (mission == 1) firstShots = r.shots;
        if (mission == 2) {
            EXPECT_LE(r.shots * 2, firstShots * 3) << r.shots << " shots to mission 1's " << firstShots;
        }
    }
}
