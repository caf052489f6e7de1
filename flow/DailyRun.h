#pragma once
// A mission played as the day's (DailyMission, the preference "dailyRun"). As the mission's
// objects are created, before anything draws from it, it reseeds the engine's random source
// from the day's seed, so the battle is the same for every player that day. The host records
// the random source and the store before the objects wake, so a replay (or a challenge) of
// the day's mission reseeds here the same way. At the end it keeps the day's best won result
// and says where the run stands on the end dialogs. In any other mission it does nothing.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class UiText;
}

namespace game {

class MissionStars;

class DailyRun final : public engine::Component {
public:
    int Mission = 0; // this scene's mission, 1-4
    engine::Ref<MissionStars> Score;
    engine::Ref<engine::UiText> CompleteLine; // the mission-complete dialog's line under its title
    engine::Ref<engine::UiText> FailedLine;   // the game-over dialog's

    void onCreate() override;
    void onFrame() override;
    bool daily() const { return day_ != 0; }

private:
    int day_ = 0;
    bool done_ = false;
};

} // namespace game
