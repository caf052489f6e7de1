#include "common/Scores.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

namespace game::scores {

const engine::ScoreCard* toBeat(engine::Engine& engine) {
    const engine::Session& s = engine.sharing().session();
    const bool here = s.kind == engine::SessionKind::Challenge && s.mission == engine.scenes().currentName();
    return here && s.toBeat ? &*s.toBeat : nullptr;
}

namespace {
template <class T> Better higher(T a, T b) {
    return a > b ? Better::First : b > a ? Better::Second : Better::Neither;
}
} // namespace

Comparison compare(const engine::ScoreCard& a, const engine::ScoreCard& b) {
    Comparison c;
    if (a.won != b.won) {
        const Better w = a.won ? Better::First : Better::Second;
        c.shots = c.time = c.armour = c.stars = c.overall = w;
        return c;
    }
    c.shots = higher(-a.shots, -b.shots);
    c.time = higher(-shownSeconds(a.seconds), -shownSeconds(b.seconds));
    c.armour = higher(a.armourPercent, b.armourPercent);
    c.stars = higher(a.stars, b.stars);
    for (Better row : {c.stars, c.shots, c.time, c.armour})
        if (c.overall == Better::Neither) c.overall = row;
    return c;
}

long shownSeconds(double seconds) {
    return std::isfinite(seconds) ? std::max(0L, std::lround(std::min(seconds, 1e9))) : 0;
}

std::string clockText(double seconds) {
    const long s = shownSeconds(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string shotsAndTime(const engine::ScoreCard& c) {
    return std::to_string(c.shots) + (c.shots == 1 ? " SHOT \u00b7 " : " SHOTS \u00b7 ") +
           clockText(c.seconds);
}

std::string summary(const engine::ScoreCard& c) {
    return shotsAndTime(c) + " \u00b7 ARMOUR " + std::to_string(c.armourPercent) + "%";
}

} // namespace game::scores
