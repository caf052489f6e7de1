#pragma once
// Score cards side by side: which of two results is better, row by row, and the short texts
// the challenge, the daily mission and the briefing write them in.
#include <string>

#include "engine/core/Sharing.h"

namespace engine {
class Engine;
}

namespace game::scores {

// The friend's card while the mission being played is the challenge's (null otherwise: no
// challenge, or the player has gone on from its mission to another).
const engine::ScoreCard* toBeat(engine::Engine& engine);

enum class Better { First, Second, Neither };

struct Comparison {
    Better shots = Better::Neither, time = Better::Neither, armour = Better::Neither, stars = Better::Neither;
    Better overall = Better::Neither; // the win, then stars, shots, time and armour in turn
};

// A won mission beats a lost one in every row: a loss that took fewer shots did not finish the
// job. Between two wins (or two losses) each row compares on its own: fewer shots, less time,
// more armour, more stars; time in whole seconds as the screens show it, so two results that
// read alike are level. Level rows mark neither.
Comparison compare(const engine::ScoreCard& a, const engine::ScoreCard& b);

// Game time as the end screens show it, in whole seconds: "1:24".
long shownSeconds(double seconds);
std::string clockText(double seconds);

// "6 SHOTS · 1:24"
std::string shotsAndTime(const engine::ScoreCard& c);
// "6 SHOTS · 1:24 · ARMOUR 80%"
std::string summary(const engine::ScoreCard& c);

} // namespace game::scores
