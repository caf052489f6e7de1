#include "artillery/turretRotate.h"

#include <algorithm>

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace game {

// The steps are per frame, not per second: the design turns by a fixed amount each frame tick.
void turretRotate::onFrame() {
    const int leftright = prefs().read(prefs::kLeftRight);
    if (aaa <= 0.5f) {
        transform().rotate(engine::Vec3::up(), aaa * speed * float(leftright));
        aaa = std::min(aaa + 0.2f, 0.5f);
    }
    if (leftright == 0) aaa = 0.4f;

    const int updown = prefs().read(prefs::kUpDown);
    if (updown == 1 && bbb <= 3) {
        transform().rotate(engine::Vec3::right(), bbb);
        ccc = 0.1f;
        bbb += 0.2f;
    } else if (updown == -1 && ccc <= 3) {
        transform().rotate(engine::Vec3::right(), -ccc);
        bbb = 0.1f;
        ccc += 0.2f;
    }
}

ENGINE_COMPONENT(turretRotate) {
    t.about("turns the turret as the turn command \"leftright\" says, easing in and out");
    ENGINE_FIELD(speed).about("turning rate: at full ramp the turret turns half this many degrees a frame");
    ENGINE_FIELD(aaa).about("how far the turn has ramped up, at most 0.5");
    ENGINE_FIELD(bbb).about("the next pitch-up step, in degrees");
    ENGINE_FIELD(ccc).about("the next pitch-down step, in degrees");
}

} // namespace game
