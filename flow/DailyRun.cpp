#include "flow/DailyRun.h"

#include "common/PrefKeys.h"
#include "common/Scores.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiText.h"
#include "flow/DailyMission.h"
#include "flow/MissionStars.h"

namespace game {

void DailyRun::onCreate() {
    const int day = prefs().read(prefs::kDailyRun);
    if (day == 0) return;
    const DailyMission::Choice playing = DailyMission::choose(day);
    if (playing.mission != Mission) {
        prefs().write(prefs::kDailyRun, 0); // another mission: the day's is over
        return;
    }
    engine().random().reseed(playing.seed);
    day_ = playing.day;
}

void DailyRun::onFrame() {
    const MissionStars* score = Score.get();
    if (done_ || !daily() || !score || !score->ended()) return;
    done_ = true;
    const engine::ScoreCard card = score->card();
    const bool best = DailyMission::keep(prefs(), day_, card);
    const auto kept = DailyMission::bestOf(prefs(), day_);
    const std::string bestText = kept ? scores::shotsAndTime(*kept) : std::string();
    if (engine::UiText* t = CompleteLine.get())
        t->text = "DAILY MISSION \u00b7 " + DailyMission::dayText(day_) + " \u00b7 " +
                  (best ? "A NEW BEST FOR TODAY" : "BEST TODAY " + bestText);
    if (engine::UiText* t = FailedLine.get())
        t->text =
            kept ? "DAILY MISSION \u00b7 BEST TODAY " + bestText : "DAILY MISSION \u00b7 NOT WON YET TODAY";
}

ENGINE_COMPONENT(DailyRun) {
    t.about("a mission played as the day's: its seed, and the day's best kept");
    ENGINE_FIELD(Mission).range(0, 4).about("this scene's mission");
    ENGINE_FIELD(Score).about("keeps the run's score card");
    ENGINE_FIELD(CompleteLine).about("the mission-complete dialog's line under its title");
    ENGINE_FIELD(FailedLine).about("the game-over dialog's line under its title");
}

} // namespace game
