// The day's mission: the date picks a mission and a seed the same way everywhere, the menu
// offers it with the day's best, it starts from the day's seed whatever came before, and the
// best won result of the day is kept.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/PrefKeys.h"
#include "common/TargetBunker.h"
#include "engine/core/Random.h"
#include "engine/ui/UiText.h"
#include "flow/DailyMission.h"
#include "flow/MissionStars.h"
#include "flow/Pause.h"
#include "tests/support/MissionRig.h"

using namespace engine;

namespace {

TEST(DailyChoice, TheDatePicksTheSameMissionAndSeedEverywhere) {
    struct Case {
        const char* date;
        int day, mission;
        std::uint64_t seed;
    } cases[] = {
        // Pinned: another build or host that picked otherwise would show another battle.
        {"2027-01-05", 20270105, 2, 8082572547160386181ull},
        {"2027-01-06", 20270106, 2, 6454251198892115638ull},
        {"2028-02-29", 20280229, 3, 12455327833473113955ull},
        // Not dates: no daily mission.
        {"", 0, 0, 0},
        {"2027-02-29", 0, 0, 0},
        {"2027-13-01", 0, 0, 0},
        {"2027-00-10", 0, 0, 0},
        {"2027-1-05", 0, 0, 0},
        {"2027-01-05T", 0, 0, 0},
        {"2027/01/05", 0, 0, 0},
        {"20x7-01-05", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const game::DailyMission::Choice got = game::DailyMission::choose(c.date);
        EXPECT_EQ(got.day, c.day) << c.date;
        EXPECT_EQ(got.mission, c.mission) << c.date;
        EXPECT_EQ(got.seed, c.seed) << c.date;
    }
    EXPECT_EQ(game::DailyMission::dayText(20270105), "5 JAN 2027");
    EXPECT_EQ(game::DailyMission::dayText(20271231), "31 DEC 2027");

    // A year of days: every mission comes round often, no seed comes twice, and a week is
    // never one mission.
    std::map<int, int> perMission;
    std::set<std::uint64_t> seeds;
    int sameAsYesterday = 0, lastMission = 0, days = 0;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= kDays[m - 1]; ++d) {
            char date[32];
            std::snprintf(date, sizeof date, "2027-%02d-%02d", m, d);
            const auto c = game::DailyMission::choose(date);
            ASSERT_NE(c.day, 0) << date;
            ++perMission[c.mission];
            seeds.insert(c.seed);
            sameAsYesterday += c.mission == lastMission;
            lastMission = c.mission;
            ++days;
        }
    EXPECT_EQ(days, 365);
    EXPECT_EQ(seeds.size(), 365u);
    for (int m = 1; m <= 4; ++m) {
        EXPECT_GE(perMission[m], 65) << "mission " << m;
        EXPECT_LE(perMission[m], 120) << "mission " << m;
    }
    EXPECT_LT(sameAsYesterday, 140);
}

class Daily : public uitest::MissionRig {
public:
    static constexpr const char* kToday = "2027-01-05";
    const game::DailyMission::Choice today = game::DailyMission::choose(kToday);
    std::string mission() const { return "rocketsScene" + std::to_string(today.mission); }
    std::string text(const std::string& path) { return at(path)->getComponent<UiText>()->text; }
    int pref(const game::prefs::Key& k) { return e.prefs().read(k); }
    void playFromTheMenu() {
        ASSERT_NO_FATAL_FAILURE(load("MainMenu"));
        tap("Canvas/Main/Daily");
        ASSERT_TRUE(until([&] { return e.scenes().currentName() == mission(); }, 5));
        frame();
    }
    void win(int shots) {
        at("controller")->getComponent<game::MissionStars>()->Shots = shots;
        for (SceneObject* o : e.world().findAllWithTag("Enemy")) o->sendMessage("Damage", 1e6f);
        ASSERT_TRUE(until([&] { return game::Pause::statics(e).MissionComplete; }, 2));
        frame();
    }
};

TEST_F(Daily, TheMenuOffersTheDaysMissionOnlyWhenTheHostGivesADate) {
    ASSERT_NO_FATAL_FAILURE(load("MainMenu"));
    EXPECT_FALSE(active("Canvas/Main/Daily")) << "no date from the host";
    e.sharing().setToday(kToday);
    ASSERT_NO_FATAL_FAILURE(load("MainMenu"));
    EXPECT_TRUE(active("Canvas/Main/Daily"));
    EXPECT_EQ(text("Canvas/Main/Daily/Day"), "MISSION " + std::to_string(today.mission) + "\n5 JAN 2027");
    EXPECT_EQ(text("Canvas/Main/Daily/Best"), "NOT WON YET\nTODAY");
}

// Whatever drew from the random source before (another battle, the menu), the day's mission
// starts from the day's seed, and nothing of the scene draws before the host's recording
// takes the mission's start.
TEST_F(Daily, ItStartsFromTheDaysSeedWhateverCameBefore) {
    e.sharing().setToday(kToday);
    e.prefs().write(game::prefs::kDailyRun, today.day);
    for (int i = 0; i < 5; ++i) e.random().next();
    ASSERT_EQ(e.scenes().loadNow(mission()), "");
    Random atStart = e.random();
    EXPECT_EQ(atStart.next(), Random(today.seed).next());

    auto battleAfter = [&](int drawsBefore) {
        for (int i = 0; i < drawsBefore; ++i) e.random().next();
        playFromTheMenu();
        seconds(3);
        return e.random().next();
    };
    const std::uint64_t one = battleAfter(0), other = battleAfter(17);
    EXPECT_EQ(one, other);
    // The same mission as usual, not the day's, does not start from its seed.
    ASSERT_NO_FATAL_FAILURE(load("MainMenu"));
    ASSERT_NO_FATAL_FAILURE(load(mission()));
    seconds(3);
    EXPECT_NE(e.random().next(), one);
}

TEST_F(Daily, TheBestWonResultOfTheDayIsKept) {
    e.sharing().setToday(kToday);
    e.prefs().write(game::prefs::kUnlockedMissionsForButtons, 1); // a newcomer: the day opens it
    ASSERT_NO_FATAL_FAILURE(playFromTheMenu());
    ASSERT_NO_FATAL_FAILURE(win(3));
    EXPECT_EQ(pref(game::prefs::kDailyDay), 20270105);
    EXPECT_EQ(pref(game::prefs::kDailyShots), 3);
    EXPECT_EQ(text("controller/Complete/Panel/Subtitle"),
              "DAILY MISSION \u00b7 5 JAN 2027 \u00b7 A NEW BEST FOR TODAY");
    EXPECT_TRUE(active("controller/Complete/Panel/Challenge"));

    // PLAY AGAIN plays the day's mission again; a worse win keeps the best.
    tap("controller/Complete/Panel/Restart");
    ASSERT_TRUE(until([&] { return !game::Pause::statics(e).MissionComplete; }, 2));
    ASSERT_NO_FATAL_FAILURE(win(7));
    EXPECT_EQ(pref(game::prefs::kDailyShots), 3);
    EXPECT_EQ(text("controller/Complete/Panel/Subtitle"),
              "DAILY MISSION \u00b7 5 JAN 2027 \u00b7 BEST TODAY 3 SHOTS \u00b7 0:00");

    ASSERT_NO_FATAL_FAILURE(load("MainMenu"));
    EXPECT_EQ(text("Canvas/Main/Daily/Best"), "BEST TODAY\n3 SHOTS \u00b7 0:00");
    // The next day starts afresh; the mission played as usual leaves the day's keys alone.
    e.sharing().setToday("2027-01-06");
    ASSERT_NO_FATAL_FAILURE(load("MainMenu"));
    EXPECT_EQ(text("Canvas/Main/Daily/Best"), "NOT WON YET\nTODAY");
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    ASSERT_NO_FATAL_FAILURE(win(1));
    EXPECT_EQ(pref(game::prefs::kDailyDay), 20270105);
    EXPECT_EQ(text("controller/Complete/Panel/Subtitle"),
              "Every target destroyed. The next mission is open.");
}

} // namespace
