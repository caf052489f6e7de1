/*
 * Adds the same step to the current rotation on every frame tick, so the tilt accumulates and its
 * speed follows the frame rate.
 */
#include "artillery/cradlemove.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace game {

void cradlemove::onFrame() {
    if (engine::Transform* t = gunCredal.get()) t->rotate(engine::Vec3::right(), -camRotation.y);
}

ENGINE_COMPONENT(cradlemove) {
    ENGINE_FIELD(gunCredal);
    ENGINE_FIELD(camRotation);
}

} // namespace game
