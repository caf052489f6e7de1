#include "artillery/cradlemove.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace game {

void cradlemove::onFrame() {
    if (engine::Transform* t = gunCredal.get()) t->rotate(engine::Vec3::right(), -camRotation.y);
}

ENGINE_COMPONENT(cradlemove) {
    t.field("gunCredal", &cradlemove::gunCredal);
    t.field("camRotation", &cradlemove::camRotation);
}

} // namespace game
