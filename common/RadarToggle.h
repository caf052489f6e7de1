#pragma once
// The radar button of the station and of the guns: opening enables the radar overlay on
// the player object and hides the HUD canvas; closing does the reverse.
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "packs/aircombat/RadarOverlay.h"

namespace game {

inline void toggleRadar(bool& radarState, const engine::ObjectRef& player, const engine::ObjectRef& canvas) {
    const bool was = radarState;
    radarState = !was;
    auto* overlay = player ? player->getComponent<aircombat::RadarOverlay>() : nullptr;
    if (overlay) overlay->setEnabled(!was);
    if (canvas) canvas->setActive(was);
}

} // namespace game
