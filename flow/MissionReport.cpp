#include "flow/MissionReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/PrefKeys.h"
#include "common/Scores.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiText.h"
#include "flow/MissionStars.h"
#include "flow/Pause.h"

namespace game {

std::string MissionReport::textFor(int shots, int hits, int rockets, double seconds, int cash) {
    std::string out;
    textFor(shots, hits, rockets, seconds, cash, out);
    return out;
}

// Into the dialog's own text, reserved at creation: the winning frame takes nothing from the heap.
void MissionReport::textFor(int shots, int hits, int rockets, double seconds, int cash, std::string& out) {
    // Rockets the turret pack fired are not counted one by one: its hits still are.
    rockets = std::max(rockets, hits);
    const int accuracy = rockets > 0 ? int(std::lround(100.0 * hits / rockets)) : 0;
    const long s = scores::shownSeconds(seconds);
    char text[160];
    std::snprintf(text, sizeof text,
                  "SHOTS %d \u00b7 HITS %d \u00b7 ACCURACY %d%%\nTIME %ld:%02ld \u00b7 CASH EARNED %s%d",
                  shots, hits, accuracy, s / 60, s % 60, cash >= 0 ? "+" : "", cash);
    out.assign(text);
}

void MissionReport::onCreate() {
    if (engine::UiText* t = Text.get()) t->text.reserve(160);
}

void MissionReport::onStart() {
    cashAtStart_ = prefs().read(prefs::kCash);
}

void MissionReport::rocketStruck(const engine::SceneObject&, const Strike& strike) {
    const engine::SceneObject* hit = strike.hit.get();
    if (strike.damage > 0 && hit && hit->hasTag("Enemy")) ++Hits;
}

void MissionReport::onFrame() {
    if (!Pause::statics(engine()).MissionComplete) return;
    const std::int32_t cash = prefs().read(prefs::kCash) - cashAtStart_;
    if (cash == cashShown_) return;
    cashShown_ = cash;
    const MissionStars* stars = Stars.get();
    if (engine::UiText* t = Text.get())
        textFor(stars ? stars->Shots : 0, Hits, Rockets, stars ? stars->seconds() : 0, cash, t->text);
}

ENGINE_COMPONENT(MissionReport) {
    t.about(
        "what the mission-complete dialog says of the battle: shots, hits, accuracy, time and cash earned");
    ENGINE_FIELD(Stars).about("the mission's stars, which count the shots and the time");
    ENGINE_FIELD(Text).about("the text the report is written into");
    ENGINE_FIELD(Rockets).atLeast(0).about("rockets fired by the player's hand-aimed volleys");
    ENGINE_FIELD(Hits).atLeast(0).about("the player's rockets that struck an enemy for damage");
}

} // namespace game
