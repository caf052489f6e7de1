#include "flow/MissionStars.h"

#include <algorithm>

#include "common/PrefKeys.h"
#include "common/Progress.h"
#include "common/TargetBunker.h"
#include "engine/core/ComponentType.h"
#include "flow/Pause.h"
#include "flow/StarRow.h"

namespace game {

int MissionStars::starsFor(int shots, int par, float armour) {
    return 1 + (shots <= par ? 1 : 0) + (armour >= 0.5f ? 1 : 0);
}

void MissionStars::onStart() {
    // Before the win: winning unlocks the next mission in the same frame.
    progress::bringOldSaveUp(prefs());
    if (Mission >= 1 && Mission <= 4) bestBefore_ = prefs().read(*prefs::kStars[Mission - 1]);
    if (TargetBunker* gun = Gun.get()) fullArmour_ = std::max(gun->BunkerHealth, gun->BunkerHealthMAX);
}

void MissionStars::onFrame() {
    // The mission state's own flags say when it is won; they are cleared at every mission start.
    if (done_ || !Pause::statics(engine()).MissionComplete) return;
    done_ = true;
    if (Pause::statics(engine()).Gameover || Mission < 1 || Mission > 4) return;
    const TargetBunker* gun = Gun.get();
    const float armour =
        gun && fullArmour_ > 0 ? std::clamp(gun->BunkerHealth / fullArmour_, 0.0f, 1.0f) : 0.0f;
    won_ = starsFor(Shots, Par, armour);
    Earned = (bestBefore_ == 0 ? FirstWinReward : 0) + StarReward * std::max(0, won_ - bestBefore_);
    const prefs::Key& best = *prefs::kStars[Mission - 1];
    if (won_ > prefs().read(best)) prefs().write(best, won_);
    if (Earned > 0) prefs().write(prefs::kCash, prefs().read(prefs::kCash) + Earned);
    if (StarRow* row = Row.get()) row->show(won_);
}

ENGINE_COMPONENT(MissionStars) {
    t.about("one to three stars for a won mission, the best kept, and the cash a win pays");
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
