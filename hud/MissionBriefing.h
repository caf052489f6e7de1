#pragma once
// The card a mission opens with: what there is to destroy, read off the mission's own enemies
// (one line a kind, "3 BUNKERS", in two columns), over the battlefield until the player's first press of
// anything. It blocks no control: the press that closes it also does what it pressed. In a
// challenge it says whose score is to be beaten, and what it is.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
class UiText;
} // namespace engine

namespace game {

class MissionBriefing : public engine::Component {
public:
    engine::ObjectRef Card;
    engine::Ref<engine::UiText> Targets;  // the first half of the kinds, one a line
    engine::Ref<engine::UiText> Targets2; // the rest, beside them
    engine::Ref<engine::UiText> Title;    // "DESTROY EVERY ENEMY"; in a challenge, whose score to beat
    engine::Ref<engine::UiText> Hint;     // "Tap anywhere to begin"; in a challenge, the score itself

    void onStart() override;
    void onFrame() override;

    // What a player calls an enemy: "BUNKER", "GUN TURRET", "PATROL TANK".
    static std::string kindOf(const engine::SceneObject& enemy);
    // One line a kind, in the order first met, counted and in the plural where more than one.
    static std::vector<std::string> listOf(const std::vector<std::string>& kinds);
};

} // namespace game
