#pragma once
// The SHARE and "Challenge a friend" buttons of a mission's dialogs. Each asks the host for a
// link of this run: the mission as it was played, or a challenge to beat its score card. What
// became of the ask ("Link copied", "Shared", or why not) shows on the dialogs' lines once the
// host answers, for LineSeconds of real time (a paused mission's game time stands still).
// While a replay is watched nothing of the viewer's is there to share: buttons and lines hide.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Sharing.h"

namespace game {

class MissionStars;

class ShareLinks final : public engine::Component {
public:
    engine::Ref<MissionStars> Score;
    std::vector<engine::ObjectRef> Buttons; // every SHARE and challenge button
    std::vector<engine::ObjectRef> Lines;   // each carries a UiText; one a dialog
    engine::SoundRef click;
    float LineSeconds = 4;

    void onStart() override;
    void onFrame() override;

    void shareReplay() { ask(engine::ShareKind::Replay); }
    void challenge() { ask(engine::ShareKind::Challenge); }

private:
    void ask(engine::ShareKind kind);
    void show(const std::string& line);

    bool asking_ = false;
    double shownAt_ = -1;
};

} // namespace game
