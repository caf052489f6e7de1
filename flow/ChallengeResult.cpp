#include "flow/ChallengeResult.h"

#include "common/Scores.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiText.h"
#include "flow/MissionStars.h"
#include "flow/StarRow.h"

namespace game {

namespace {
void put(const engine::Ref<engine::UiText>& to, const std::string& text) {
    if (engine::UiText* t = to.get()) t->text = text;
}
} // namespace

// Once the run has ended and its card stands (MissionStars settles it in the frame it sees the end).
void ChallengeResult::onFrame() {
    if (shown_) return;
    const engine::ScoreCard* theirs = scores::toBeat(engine());
    const MissionStars* score = Score.get();
    if (!theirs || !score || !score->ended()) return;
    show(*theirs, score->card());
}

void ChallengeResult::show(const engine::ScoreCard& theirs, const engine::ScoreCard& yours) {
    shown_ = true;
    using scores::Better;
    const scores::Comparison c = scores::compare(theirs, yours);
    put(TheirShots, std::to_string(theirs.shots));
    put(YourShots, std::to_string(yours.shots));
    put(TheirTime, scores::clockText(theirs.seconds));
    put(YourTime, scores::clockText(yours.seconds));
    put(TheirArmour, std::to_string(theirs.armourPercent) + "%");
    put(YourArmour, std::to_string(yours.armourPercent) + "%");
    if (StarRow* r = TheirStars.get()) r->show(theirs.stars);
    if (StarRow* r = YourStars.get()) r->show(yours.stars);
    const Better rows[4] = {c.shots, c.time, c.armour, c.stars};
    for (std::size_t i = 0; i < Marks.size() && i < 8; ++i)
        setActive(Marks[i], rows[i % 4] == (i < 4 ? Better::First : Better::Second));
    if (engine::UiText* v = Verdict.get()) {
        const bool ahead = c.overall == Better::Second, behind = c.overall == Better::First;
        v->text = ahead ? "YOU BEAT YOUR FRIEND" : behind ? "YOUR FRIEND STAYS AHEAD" : "A DEAD HEAT";
        v->color = ahead ? AheadColour : behind ? BehindColour : LevelColour;
    }
}

ENGINE_COMPONENT(ChallengeResult) {
    t.about("a challenge's end: the friend's result beside the player's, the better of each row marked");
    ENGINE_FIELD(Score).about("keeps the player's score card");
    ENGINE_FIELD(Verdict).about("the title: who came out ahead");
    ENGINE_FIELD(TheirShots).about("the friend's shots");
    ENGINE_FIELD(TheirTime).about("the friend's time");
    ENGINE_FIELD(TheirArmour).about("the friend's armour kept");
    ENGINE_FIELD(TheirStars).about("the friend's stars");
    ENGINE_FIELD(YourShots).about("the player's shots");
    ENGINE_FIELD(YourTime).about("the player's time");
    ENGINE_FIELD(YourArmour).about("the player's armour kept");
    ENGINE_FIELD(YourStars).about("the player's stars");
    ENGINE_FIELD(Marks).about("behind the better value of each row: the friend's four, then the player's");
    ENGINE_FIELD(AheadColour).about("the title's colour when the player is ahead");
    ENGINE_FIELD(BehindColour).about("the title's colour when the friend is");
    ENGINE_FIELD(LevelColour).about("the title's colour when they are level");
}

} // namespace game
