#pragma once
// The frame around the store's card of the gun shown: it follows the store's `ActiveGun`
// (each select button, and the gun chosen when the store opens), not the owned faces. Each
// card carries its own frame, so the frame sits on the card however the screen lays it out.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class StoreController;

class CardHighlight : public engine::Component {
public:
    engine::Ref<StoreController> Store;
    std::vector<engine::ObjectRef> Frames; // of guns 1 to 4

    void onLateFrame() override;
};

} // namespace game
