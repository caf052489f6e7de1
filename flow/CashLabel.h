#pragma once
// A label that shows the player's cash and follows it: hits, buys and rewarded videos all
// show at once wherever this sits (the mission HUD, the store, the mission-failed dialog).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class UiText;
}

namespace game {

class CashLabel : public engine::Component {
public:
    engine::Ref<engine::UiText> Amount;

    void onEnable() override;
    void onFrame() override;

private:
    void refresh(bool force);
    std::int32_t shown_ = 0;
};

} // namespace game
