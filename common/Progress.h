#pragma once
// The player's progress as the store keeps it, read the same way everywhere. Saves from
// before stars existed hold only "Unlockedmissions": every mission below it was won then.
#include "engine/prefs/Preferences.h"

namespace game::progress {

// Once, for a save from before stars (missions unlocked, no star key at all): each mission
// it had won gets one star. Every reader of the stars calls it first; later it does nothing,
// so a mission this release unlocked without a win (lost, then the last enemy fell) gets none.
void bringOldSaveUp(engine::Preferences& prefs);
// Whether any mission has been won, in this release or before it.
bool anyMissionWon(engine::Preferences& prefs);

} // namespace game::progress
