// A mission's score card and the buttons that share it: SHARE on the pause menu and on both
// end dialogs, "Challenge a friend" on the won one, the host's answer on the dialog's line,
// and none of them while a replay is watched.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/Scores.h"
#include "common/TargetBunker.h"
#include "engine/core/Sharing.h"
#include "engine/ui/UiText.h"
#include "flow/MissionStars.h"
#include "flow/Pause.h"
#include "tests/support/MissionRig.h"

using namespace engine;

namespace engine {
void PrintTo(const ScoreCard& c, std::ostream* os) {
    *os << c.mission << (c.won ? " won, " : " lost, ") << c.shots << " shots, " << c.seconds << " s, "
        << c.armourPercent << "%, " << c.stars << " stars";
}
} // namespace engine

namespace {

class Sharing : public uitest::MissionRig {
public:
    game::TargetBunker& gun() { return *at("PlayerGun")->getComponent<game::TargetBunker>(); }
    game::MissionStars& stars() { return *at("controller")->getComponent<game::MissionStars>(); }
    void winTheRest() {
        for (SceneObject* o : e.world().findAllWithTag("Enemy")) o->sendMessage("Damage", 1e6f);
        ASSERT_TRUE(until([&] { return game::Pause::statics(e).MissionComplete; }, 2));
        frame();
    }
    void lose() {
        at("PlayerGun")->sendMessage("Damage", 1e6f);
        ASSERT_TRUE(until([&] { return game::Pause::statics(e).Gameover; }, 2));
        frame();
    }
    std::string line(const std::string& path) { return at(path)->getComponent<UiText>()->text; }
};

TEST_F(Sharing, TheScoreCardOfEachEnd) {
    struct Case {
        const char* what;
        float armour; // share of the gun's health when the battle ends
        int shots;
        bool lost, thenLost;
        ScoreCard want; // seconds: checked apart
    } cases[] = {
        {"a clean win", 1.0f, 3, false, false, {"rocketsScene1", true, 3, 0, 100, 3}},
        {"over par, half the armour gone", 0.5f, 11, false, false, {"rocketsScene1", true, 11, 0, 50, 2}},
        // The HUD reads 50%: the half-armour star is lit with it.
        {"just under half, shown as half", 0.496f, 2, false, false, {"rocketsScene1", true, 2, 0, 50, 3}},
        {"under half", 0.3f, 2, false, false, {"rocketsScene1", true, 2, 0, 30, 2}},
        {"lost", 1.0f, 4, true, false, {"rocketsScene1", false, 4, 0, 0, 0}},
        {"won, then the gun destroyed", 0.8f, 5, false, true, {"rocketsScene1", true, 5, 0, 80, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
        gun().BunkerHealth = gun().BunkerHealthMAX * c.armour;
        stars().Shots = c.shots;
        seconds(2);
        const ScoreCard during = stars().card();
        EXPECT_FALSE(during.won);
        EXPECT_EQ(during.stars, 0);
        EXPECT_NEAR(during.seconds, 2, 0.05);
        if (c.lost) {
            ASSERT_NO_FATAL_FAILURE(lose());
        } else {
            ASSERT_NO_FATAL_FAILURE(winTheRest());
        }
        ScoreCard got = stars().card();
        const double took = got.seconds;
        if (c.thenLost) {
            ASSERT_NO_FATAL_FAILURE(lose());
        }
        seconds(3);
        got = stars().card();
        EXPECT_DOUBLE_EQ(got.seconds, took) << "the clock stops at the end";
        EXPECT_GT(took, 2);
        EXPECT_LT(took, 3);
        got.seconds = 0;
        EXPECT_EQ(got, c.want) << got.shots << " shots, " << got.armourPercent << "%, " << got.stars
                               << " stars";
    }
}

TEST_F(Sharing, EachButtonAsksForItsKindOfLinkAndShowsTheAnswerByIt) {
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    seconds(1);
    tap("HUD/TopBar/PauseButton");
    tap("controller/PauseMenu/Panel/Share");
    std::optional<ShareRequest> r = e.sharing().takeRequest();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->kind, ShareKind::Replay);
    EXPECT_EQ(r->score.mission, "rocketsScene1");
    EXPECT_FALSE(r->score.won);

    // The host answers a few frames later; the line clears after its seconds of real time,
    // though the paused mission's game time stands still.
    seconds(0.2);
    EXPECT_EQ(line("controller/PauseMenu/Panel/ShareLine"), "");
    e.sharing().setOutcome("Link copied");
    frame();
    EXPECT_EQ(line("controller/PauseMenu/Panel/ShareLine"), "Link copied");
    seconds(3.5);
    EXPECT_EQ(line("controller/PauseMenu/Panel/ShareLine"), "Link copied");
    seconds(1);
    EXPECT_EQ(line("controller/PauseMenu/Panel/ShareLine"), "");
    EXPECT_FALSE(e.sharing().takeRequest().has_value()) << "one press, one request";

    tap("controller/PauseMenu/Panel/Resume");
    ASSERT_TRUE(until([&] { return e.clock().scale() == 1; }, 2));
    ASSERT_NO_FATAL_FAILURE(winTheRest());
    tap("controller/Complete/Panel/Challenge");
    r = e.sharing().takeRequest();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->kind, ShareKind::Challenge);
    EXPECT_EQ(r->score, stars().card());
    EXPECT_TRUE(r->score.won);
    e.sharing().setOutcome("Shared");
    frame();
    EXPECT_EQ(line("controller/Complete/Panel/ShareLine"), "Shared");
    tap("controller/Complete/Panel/Share");
    r = e.sharing().takeRequest();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->kind, ShareKind::Replay);
    EXPECT_EQ(line("controller/Complete/Panel/ShareLine"), "") << "a new ask clears the last answer";

    ASSERT_NO_FATAL_FAILURE(load("rocketsScene2"));
    ASSERT_NO_FATAL_FAILURE(lose());
    tap("controller/GameOver/Panel/Share");
    r = e.sharing().takeRequest();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->kind, ShareKind::Replay);
    EXPECT_EQ(r->score.mission, "rocketsScene2");
    EXPECT_FALSE(r->score.won);
}

TEST_F(Sharing, AReplayBeingWatchedOffersNoLinks) {
    e.sharing().setSession({.kind = SessionKind::Replay, .mission = "rocketsScene1"});
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    ASSERT_NO_FATAL_FAILURE(winTheRest());
    EXPECT_TRUE(active("controller/Complete/Panel/Next"));
    for (const char* path : {"controller/Complete/Panel/Share", "controller/Complete/Panel/Challenge",
                             "controller/Complete/Panel/ShareLine"})
        EXPECT_FALSE(active(path)) << path;
    at("controller/PauseMenu")->setActive(true);
    at("controller/GameOver")->setActive(true);
    frame();
    EXPECT_FALSE(active("controller/PauseMenu/Panel/Share"));
    EXPECT_FALSE(active("controller/GameOver/Panel/Share"));
}

TEST(ScoreComparison, TheBetterOfEachRow) {
    using game::scores::Better;
    const ScoreCard win{"rocketsScene1", true, 6, 84.4, 80, 3};
    struct Case {
        const char* what;
        ScoreCard other;
        Better shots, time, armour, stars, overall;
    } cases[] = {
        {"level in every row as shown",
         {"rocketsScene1", true, 6, 83.6, 80, 3},
         Better::Neither,
         Better::Neither,
         Better::Neither,
         Better::Neither,
         Better::Neither},
        {"fewer shots, slower",
         {"rocketsScene1", true, 5, 90, 80, 3},
         Better::Second,
         Better::First,
         Better::Neither,
         Better::Neither,
         Better::Second},
        {"more stars outweigh more shots",
         {"rocketsScene1", true, 9, 70, 90, 2},
         Better::First,
         Better::Second,
         Better::Second,
         Better::First,
         Better::First},
        {"level but for the time",
         {"rocketsScene1", true, 6, 85.6, 80, 3},
         Better::Neither,
         Better::First,
         Better::Neither,
         Better::Neither,
         Better::First},
        {"a loss in fewer shots and less time",
         {"rocketsScene1", false, 2, 20, 0, 0},
         Better::First,
         Better::First,
         Better::First,
         Better::First,
         Better::First},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = game::scores::compare(win, c.other);
        EXPECT_EQ(got.shots, c.shots);
        EXPECT_EQ(got.time, c.time);
        EXPECT_EQ(got.armour, c.armour);
        EXPECT_EQ(got.stars, c.stars);
        EXPECT_EQ(got.overall, c.overall);
        // Seen from the other side, every mark changes hands.
        const auto back = game::scores::compare(c.other, win);
        auto swapped = [](Better b) {
            return b == Better::First ? Better::Second : b == Better::Second ? Better::First : b;
        };
        EXPECT_EQ(back.overall, swapped(c.overall));
        EXPECT_EQ(back.shots, swapped(c.shots));
    }
    EXPECT_EQ(game::scores::clockText(84.4), "1:24");
    EXPECT_EQ(game::scores::clockText(-3), "0:00");
    EXPECT_EQ(game::scores::summary(win), "6 SHOTS \u00b7 1:24 \u00b7 ARMOUR 80%");
}

// A challenge: the briefing names the score to beat; the end, won or lost, opens both results
// side by side with the better of each row marked, and "Send a link back" asks for a challenge
// with the player's own card.
TEST_F(Sharing, AChallengeEndsOnBothResultsSideBySide) {
    const ScoreCard theirs{"rocketsScene1", true, 4, 95, 70, 3};
    struct Case {
        const char* what;
        float armour;
        int shots;
        bool lost;
        bool theirMarks[4], yourMarks[4]; // shots, time, armour, stars
        const char* verdict;
    } cases[] = {
        {"won in more shots, quicker, more armour kept",
         0.9f,
         6,
         false,
         {true, false, false, false},
         {false, true, true, false},
         "YOUR FRIEND STAYS AHEAD"},
        {"won in fewer shots",
         0.4f,
         3,
         false,
         {false, false, true, true},
         {true, true, false, false},
         "YOUR FRIEND STAYS AHEAD"},
        {"won in fewer shots, every star",
         0.8f,
         3,
         false,
         {false, false, false, false},
         {true, true, true, false},
         "YOU BEAT YOUR FRIEND"},
        {"lost",
         1.0f,
         2,
         true,
         {true, true, true, true},
         {false, false, false, false},
         "YOUR FRIEND STAYS AHEAD"},
    };
    const char* rows[4] = {"Shots", "Time", "Armour", "Stars"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.sharing().setSession(
            {.kind = SessionKind::Challenge, .mission = "rocketsScene1", .toBeat = theirs});
        ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
        EXPECT_EQ(line("HUD/Briefing/Title"), "BEAT YOUR FRIEND'S SCORE");
        EXPECT_EQ(line("HUD/Briefing/Hint"), "To beat: 4 SHOTS \u00b7 1:35 \u00b7 ARMOUR 70%");
        gun().BunkerHealth = gun().BunkerHealthMAX * c.armour;
        stars().Shots = c.shots;
        if (c.lost) {
            ASSERT_NO_FATAL_FAILURE(lose());
        } else {
            ASSERT_NO_FATAL_FAILURE(winTheRest());
        }
        frame();
        EXPECT_TRUE(active("controller/Challenge"));
        EXPECT_FALSE(active("controller/Complete"));
        EXPECT_FALSE(active("controller/GameOver"));
        EXPECT_EQ(line("controller/Challenge/Panel/Header/Title"), c.verdict);
        EXPECT_EQ(line("controller/Challenge/Panel/Shots/Their/Value"), "4");
        EXPECT_EQ(line("controller/Challenge/Panel/Shots/Your/Value"), std::to_string(c.shots));
        EXPECT_EQ(line("controller/Challenge/Panel/Time/Their/Value"), "1:35");
        for (int i = 0; i < 4; ++i) {
            const std::string row = std::string("controller/Challenge/Panel/") + rows[i];
            EXPECT_EQ(active(row + "/Their/Mark"), c.theirMarks[i]) << rows[i] << ", theirs";
            EXPECT_EQ(active(row + "/Your/Mark"), c.yourMarks[i]) << rows[i] << ", yours";
        }
        tap("controller/Challenge/Panel/SendBack");
        const std::optional<ShareRequest> r = e.sharing().takeRequest();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->kind, ShareKind::Challenge);
        EXPECT_EQ(r->score, stars().card()) << "the player's own card goes back";
        EXPECT_EQ(r->score.won, !c.lost);
    }
    // Gone on from the challenge's mission to another, the player plays it as usual.
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene2"));
    EXPECT_EQ(line("HUD/Briefing/Title"), "DESTROY EVERY ENEMY");
    ASSERT_NO_FATAL_FAILURE(lose());
    EXPECT_TRUE(active("controller/GameOver"));
    EXPECT_FALSE(active("controller/Challenge"));
}

} // namespace
