#include "artillery/cradlemove.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace game {

void cradlemove::onFrame() {
    if (engine::Transform* t = gunCredal.get()) t->rotate(engine::Vec3::right(), -camRotation.y);
}

ENGINE_COMPONENT(cradlemove) {
    t.about("tilts the gun cradle up and down, as the elevation command \"updown\" says");
    ENGINE_FIELD(gunCredal).about("the gun cradle it tilts; none: nothing tilts");
    ENGINE_FIELD(camRotation).about("y: degrees of tilt per frame (x is unused)");
}

} // namespace game
