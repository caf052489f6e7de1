#include "hud/MissionBriefing.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/Patrolling.h"
#include "common/Scores.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiText.h"
#include "packs/weapons/RocketTurret.h"

namespace game {

namespace {

// A gun turret's gun (targets/Turretfire) on the enemy or under it, known by its class's name.
bool hasGunTurret(const engine::SceneObject& o) {
    for (const auto& c : o.components())
        if (c->type().name == "Turretfire") return true;
    for (const engine::Transform* child : o.transform().children())
        if (hasGunTurret(child->object())) return true;
    return false;
}

} // namespace

std::string MissionBriefing::kindOf(const engine::SceneObject& enemy) {
    // The scenes' target names (those that pay cash) and what each one is.
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {{"TargetBunker", "BUNKER"},
                                                                               {"Model_Misc_Tank", "TANK"},
                                                                               {"BigShip", "WARSHIP"},
                                                                               {"PIBBER_L", "BOAT"}};
    std::string noun;
    if (enemy.getComponentInChildren<packs::RocketTurret>(true))
        noun = "ROCKET TURRET";
    else if (hasGunTurret(enemy))
        noun = "GUN TURRET";
    for (const auto& [name, what] : kNames)
        if (noun.empty() && enemy.name() == name) noun = what;
    if (noun.empty()) {
        noun = enemy.name();
        std::transform(noun.begin(), noun.end(), noun.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
    }
    if (enemy.getComponent<Patrolling>()) return "PATROL " + noun;
    return noun == "BOAT" ? "GUNBOAT" : noun;
}

std::vector<std::string> MissionBriefing::listOf(const std::vector<std::string>& kinds) {
    std::vector<std::pair<std::string, int>> counted;
    for (const std::string& k : kinds) {
        auto it = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == k; });
        if (it == counted.end())
            counted.push_back({k, 1});
        else
            ++it->second;
    }
    std::vector<std::string> out;
    for (const auto& [kind, n] : counted) out.push_back(std::to_string(n) + " " + kind + (n > 1 ? "S" : ""));
    return out;
}

void MissionBriefing::onStart() {
    std::vector<std::string> kinds;
    for (const engine::SceneObject* o : world().findAllWithTag("Enemy")) kinds.push_back(kindOf(*o));
    const std::vector<std::string> lines = listOf(kinds);
    // The left column takes the odd one.
    const std::size_t left = (lines.size() + 1) / 2;
    std::string columns[2];
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& c = columns[i < left ? 0 : 1];
        if (!c.empty()) c += '\n';
        c += lines[i];
    }
    if (engine::UiText* t = Targets.get()) t->text = columns[0];
    if (engine::UiText* t = Targets2.get()) t->text = columns[1];
    if (engine::SceneObject* c = Card.get()) c->setActive(!lines.empty());
    const engine::ScoreCard* toBeat = scores::toBeat(engine());
    if (!toBeat) return;
    const engine::ScoreCard& friends = *toBeat;
    if (engine::UiText* t = Title.get())
        t->text = friends.won ? "BEAT YOUR FRIEND'S SCORE" : "YOUR FRIEND LOST THIS ONE";
    if (engine::UiText* t = Hint.get())
        t->text = friends.won ? "To beat: " + scores::summary(friends) : "Win it to beat them";
}

void MissionBriefing::onFrame() {
    engine::SceneObject* c = Card.get();
    if (c && c->activeSelf() && input().anyKeyDown()) c->setActive(false);
}

ENGINE_COMPONENT(MissionBriefing) {
    t.about("the card a mission opens with: what there is to destroy, until the first press");
    ENGINE_FIELD(Card).about("the briefing card");
    ENGINE_FIELD(Targets).about("the first column of target kinds");
    ENGINE_FIELD(Targets2).about("the second column of target kinds");
    ENGINE_FIELD(Title).about("the card's title; in a challenge, whose score is to be beaten");
    ENGINE_FIELD(Hint).about("the line at its foot; in a challenge, the score to beat");
}

} // namespace game
