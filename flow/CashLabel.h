#pragma once
// A label that shows the player's cash and follows it: hits, buys and rewarded videos all
// show at once wherever this sits (the mission HUD, the store, the mission-failed dialog).
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Preferences;
class UiText;
} // namespace engine

namespace game {

// The cash as the player sees it: "--" while the store could not be read, since then the
// amount is not theirs.
std::string cashText(const engine::Preferences& store);

class CashLabel : public engine::Component {
public:
    engine::Ref<engine::UiText> Amount;

    void onEnable() override;
    void onFrame() override;

private:
    void refresh(bool force);
    std::int32_t shown_ = 0;
    bool shownReadable_ = true;
};

} // namespace game
