#include "flow/MissionStars.h"

#include <algorithm>
#include <cmath>

#include "common/PrefKeys.h"
#include "common/Progress.h"
#include "common/TargetBunker.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "flow/Pause.h"
#include "flow/StarRow.h"

namespace game {

// With 8 shots, a par of 10 and 0.4 armour this gives 1 + 1 + 0 = 2.
int MissionStars::starsFor(int shots, int par, float armour) {
    return 1 + (shots <= par ? 1 : 0) + (armour >= 0.5f ? 1 : 0);
}

void MissionStars::onStart() {
    // Before the win: winning unlocks the next mission in the same frame.
    progress::bringOldSaveUp(prefs());
    if (Mission >= 1 && Mission <= 4) bestBefore_ = prefs().read(*prefs::kStars[Mission - 1]);
    if (TargetBunker* gun = Gun.get()) fullArmour_ = std::max(gun->BunkerHealth, gun->BunkerHealthMAX);
    startedAt_ = clock().nowPrecise();
}

// As the HUD shows it beside the pips, so "ARMOUR 50%" earns the half-armour star.
float MissionStars::armour() const {
    const TargetBunker* gun = Gun.get();
    return gun ? float(armourPercent(gun->BunkerHealth, fullArmour_)) / 100 : 0.0f;
}

void MissionStars::end() {
    endedAt_ = clock().nowPrecise();
    armourAtEnd_ = int(std::lround(armour() * 100));
}

double MissionStars::seconds() const {
    return (ended() ? endedAt_ : clock().nowPrecise()) - startedAt_;
}

engine::ScoreCard MissionStars::card() const {
    engine::ScoreCard c;
    c.mission = engine().scenes().currentName();
    c.won = won_ > 0;
    c.shots = Shots;
    c.seconds = seconds();
    c.armourPercent = ended() ? armourAtEnd_ : int(std::lround(armour() * 100));
    c.stars = won_;
    return c;
}

void MissionStars::onFrame() {
    // The mission state's own flags say when it ends; they are cleared at every mission start.
    const Pause::Statics& s = Pause::statics(engine());
    if (!ended() && (s.MissionComplete || s.Gameover)) end();
    if (done_ || !s.MissionComplete) return;
    done_ = true;
    if (s.Gameover || Mission < 1 || Mission > 4) return;
    won_ = starsFor(Shots, Par, armour());
    Earned = (bestBefore_ == 0 ? FirstWinReward : 0) + StarReward * std::max(0, won_ - bestBefore_);
    const prefs::Key& best = *prefs::kStars[Mission - 1];
    if (won_ > prefs().read(best)) prefs().write(best, won_);
    if (Earned > 0) prefs().write(prefs::kCash, prefs().read(prefs::kCash) + Earned);
    if (StarRow* row = Row.get()) row->show(won_);
}

ENGINE_COMPONENT(MissionStars) {
    t.about(
        "one to three stars for a won mission, the best kept, the cash a win pays, and the run's score card");
    ENGINE_FIELD(Mission).about("the mission, 1 to 4");
    ENGINE_FIELD(Par).about("the most shots (volleys) that still earn the shots star");
    ENGINE_FIELD(Gun).about("the player's gun, whose armour earns the third star");
    ENGINE_FIELD(Row).about("the stars shown in the mission-complete dialog");
    ENGINE_FIELD(Shots).about("shots fired in this mission, by any control");
    ENGINE_FIELD(FirstWinReward).atLeast(0).about("cash for the mission's first win");
    ENGINE_FIELD(StarReward).atLeast(0).about("cash for each star above the mission's best so far");
    ENGINE_FIELD(Earned).about("cash the win paid");
}

} // namespace game
