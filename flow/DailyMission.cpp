#include "flow/DailyMission.h"

#include <cstdio>
#include <optional>

#include "common/PrefKeys.h"
#include "common/Scores.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiText.h"
#include "flow/Clicks.h"

namespace game {

namespace {

int digits(std::string_view s) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// FNV-1a, then a finaliser that spreads every bit of it: written out, so no build or host
// computes another day's battle.
std::uint64_t hashOf(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

} // namespace

DailyMission::Choice DailyMission::choose(std::string_view date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return {};
    const int y = digits(date.substr(0, 4)), m = digits(date.substr(5, 2)), d = digits(date.substr(8, 2));
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 2000 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap(y) ? 1 : 0)) return {};
    const std::uint64_t h = hashOf(date);
    return {y * 10000 + m * 100 + d, 1 + int(h >> 62), h};
}

DailyMission::Choice DailyMission::choose(int day) {
    char date[48];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", day / 10000 % 10000, day / 100 % 100, day % 100);
    return day > 0 ? choose(date) : Choice{};
}

std::string DailyMission::dayText(int day) {
    static constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const int m = day / 100 % 100;
    if (m < 1 || m > 12) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%d %s %d", day % 100, kMonths[m - 1], day / 10000);
    return text;
}

std::optional<engine::ScoreCard> DailyMission::bestOf(const engine::Preferences& prefs, int day) {
    if (day == 0 || prefs.read(prefs::kDailyDay) != day) return std::nullopt;
    engine::ScoreCard c;
    c.won = true;
    c.shots = prefs.read(prefs::kDailyShots);
    c.seconds = prefs.read(prefs::kDailySeconds);
    c.armourPercent = prefs.read(prefs::kDailyArmour);
    c.stars = prefs.read(prefs::kDailyStars);
    return c;
}

bool DailyMission::keep(engine::Preferences& prefs, int day, const engine::ScoreCard& card) {
    if (day == 0 || !card.won) return false;
    if (auto best = bestOf(prefs, day); best && scores::compare(card, *best).overall != scores::Better::First)
        return false;
    prefs.write(prefs::kDailyShots, card.shots);
    prefs.write(prefs::kDailySeconds, std::int32_t(scores::shownSeconds(card.seconds)));
    prefs.write(prefs::kDailyArmour, card.armourPercent);
    prefs.write(prefs::kDailyStars, card.stars);
    // Last: a run cut short between these writes leaves yesterday's day on today's numbers.
    prefs.write(prefs::kDailyDay, day);
    return true;
}

void DailyMission::onStart() {
    // Back at the menu: the day's mission, if one was played, is over.
    if (prefs().read(prefs::kDailyRun) != 0) prefs().write(prefs::kDailyRun, 0);
    today_ = choose(engine().sharing().today());
    setActive(Entry, today_.day != 0);
    if (today_.day == 0) return;
    if (engine::UiText* t = Day.get())
        // Two lines: "28 SEP 2027" beside the number fills the card to its rounded edge.
        t->text = "MISSION " + std::to_string(today_.mission) + "\n" + dayText(today_.day);
    if (engine::UiText* t = Best.get()) {
        const auto best = bestOf(prefs(), today_.day);
        t->text = best ? "BEST TODAY\n" + scores::shotsAndTime(*best) : "NOT WON YET\nTODAY";
    }
}

void DailyMission::play() {
    playClick(*this, click);
    if (today_.day == 0) return;
    prefs().write(prefs::kDailyRun, today_.day);
    engine().scenes().load("rocketsScene" + std::to_string(today_.mission));
}

ENGINE_COMPONENT(DailyMission) {
    t.about("the main menu's entry to the day's mission, chosen by the date");
    ENGINE_FIELD(Entry).about("the menu's button, hidden when the host gave no date");
    ENGINE_FIELD(Day).about("the day's mission and date");
    ENGINE_FIELD(Best).about("the day's best won result so far");
    ENGINE_FIELD(click).about("the button's click");
    t.op("play", &DailyMission::play);
}

} // namespace game
