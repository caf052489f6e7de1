#pragma once
// The day's mission, offered on the main menu. The host's date ("YYYY-MM-DD") picks one of the
// four missions and a seed by a hash that is the same in every build and on every host, so
// every player meets the same battle on the same day. It plays under the usual rules, with
// the player's own gun and store; a mission the player has not unlocked yet is open to them
// for that day. The day's best won result is kept in the store (common/PrefKeys.h, "daily...").
//
// Which day's mission is being played is a preference ("dailyRun"), not a class-wide value:
// the host records the store with the mission's start, so a replay or a challenge made of the
// day's mission starts from the day's seed too (DailyRun).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Sharing.h"

namespace engine {
class UiText;
class Preferences;
} // namespace engine

namespace game {

class DailyMission final : public engine::Component {
public:
    engine::ObjectRef Entry;          // the menu's button; hidden when the host gave no date
    engine::Ref<engine::UiText> Day;  // "MISSION 3 · 5 JAN 2027"
    engine::Ref<engine::UiText> Best; // the day's best so far
    engine::SoundRef click;

    struct Choice {
        int day = 0;     // the date as yyyymmdd; 0 when it is no date
        int mission = 0; // 1-4
        std::uint64_t seed = 0;
    };
    static Choice choose(std::string_view date);
    static Choice choose(int day);       // yyyymmdd
    static std::string dayText(int day); // "5 JAN 2027"

    // The day's best won result in `prefs`, if there is one for `day`.
    static std::optional<engine::ScoreCard> bestOf(const engine::Preferences& prefs, int day);
    // Keeps `card` as the day's best when it is a win and beats the best so far; true if it did.
    static bool keep(engine::Preferences& prefs, int day, const engine::ScoreCard& card);

    void onStart() override;
    void play();

private:
    Choice today_;
};

} // namespace game
