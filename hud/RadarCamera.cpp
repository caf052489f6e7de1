#include "hud/RadarCamera.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace game {

void RadarCamera::onFrame() {
    engine::Transform* p = player.get();
    if (!p) return;
    const engine::Vec3 at = p->position();
    transform().setPosition({at.x, transform().position().y, at.z});
    transform().setRotation(p->rotation());
}

ENGINE_COMPONENT(RadarCamera) {
    t.about("keeps the radar camera above the player, turned like the player");
    ENGINE_FIELD(player).about("the player it stays above");
}

} // namespace game
