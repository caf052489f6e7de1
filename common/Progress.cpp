#include "common/Progress.h"

#include "common/PrefKeys.h"

namespace game::progress {

void bringOldSaveUp(engine::Preferences& p) {
    for (const prefs::Key* k : prefs::kStars)
        if (p.hasKey(k->name)) return;
    const int unlocked = p.read(prefs::kUnlockedMissionsForCompletion);
    for (int m = 1; m < unlocked && m <= 4; ++m) p.write(*prefs::kStars[m - 1], 1);
}

bool anyMissionWon(engine::Preferences& p) {
    bringOldSaveUp(p);
    for (const prefs::Key* k : prefs::kStars)
        if (p.read(*k) > 0) return true;
    return false;
}

} // namespace game::progress
