#include "hud/ImpactShake.h"

#include "common/TargetBunker.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "hud/shakerCS.h"

namespace game {

void ImpactShake::onStart() {
    if (TargetBunker* gun = Gun.get()) armour_ = gun->BunkerHealth;
}

void ImpactShake::onFrame() {
    TargetBunker* gun = Gun.get();
    if (!gun) return;
    if (gun->BunkerHealth < armour_) shake();
    // Stored even when shake() declined, so a hit during a running shake is not replayed later.
    armour_ = gun->BunkerHealth;
}

void ImpactShake::rocketStruck(const engine::SceneObject&, const Strike& strike) {
    shakerCS* shaker = Shaker.get();
    if (shaker && engine::distance(shaker->transform().position(), strike.point) <= Radius) shake();
}

bool ImpactShake::shake() {
    shakerCS* shaker = Shaker.get();
    if (!shaker || shaker->shake_intensity > 0) return false;
    shaker->Shake();
    return true;
}

ENGINE_COMPONENT(ImpactShake) {
    t.about("a near strike or a hit on the player's gun shakes the camera a little");
    ENGINE_FIELD(Shaker).about("the shaker on the camera");
    ENGINE_FIELD(Gun).about("the player's gun");
    ENGINE_FIELD(Radius).about("a strike this near the camera shakes it");
}

} // namespace game
