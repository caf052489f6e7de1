#pragma once
// The frame around the store's card of the gun shown: it follows the store's `ActiveGun`
// (each select button, and the gun chosen when the store opens), not the owned faces.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class UiRect;
}

namespace game {

class StoreController;

class CardHighlight : public engine::Component {
public:
    engine::Ref<StoreController> Store;
    engine::Ref<engine::UiRect> Frame;            // a sibling of the cards, laid out like them
    std::vector<engine::Ref<engine::UiRect>> Cards; // guns 1 to 4
    engine::Vec2 Margin{8, 8};                   // the frame's overhang on each side

    void onLateFrame() override;
};

} // namespace game
