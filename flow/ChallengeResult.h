#pragma once
// The end of a challenge (won or lost): the friend's result and the player's side by side,
// shots, time, armour and stars, the better of each row marked, and a title that says who
// came out ahead. The dialog is the one `Pause` opens in a challenge in place of the game-over
// and mission-complete dialogs; its "Send a link back" asks ShareLinks for a challenge with
// the player's own card.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Sharing.h"

namespace engine {
class UiText;
}

namespace game {

class MissionStars;
class StarRow;

class ChallengeResult final : public engine::Component {
public:
    engine::Ref<MissionStars> Score;
    engine::Ref<engine::UiText> Verdict;
    engine::Ref<engine::UiText> TheirShots, TheirTime, TheirArmour;
    engine::Ref<StarRow> TheirStars;
    engine::Ref<engine::UiText> YourShots, YourTime, YourArmour;
    engine::Ref<StarRow> YourStars;
    // Behind the better value of each row: theirs shots, time, armour, stars, then yours.
    std::vector<engine::ObjectRef> Marks;
    engine::Vec3 AheadColour{0.55f, 0.95f, 0.5f}, BehindColour{1.0f, 0.42f, 0.32f},
        LevelColour{0.95f, 0.6f, 0.15f};

    void onFrame() override;
    // Fills the dialog with both cards; the player's is `yours`.
    void show(const engine::ScoreCard& theirs, const engine::ScoreCard& yours);

private:
    bool shown_ = false;
};

} // namespace game
