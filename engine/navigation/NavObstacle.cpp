#include "engine/navigation/NavObstacle.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace engine {

void NavObstacle::worldCorners(Vec3 (&out)[8]) const {
    const Vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{center.x + (i & 1 ? h.x : -h.x), center.y + (i & 2 ? h.y : -h.y),
                         center.z + (i & 4 ? h.z : -h.z)};
        out[i] = transform().transformPoint(local);
    }
}

ENGINE_COMPONENT(NavObstacle) {
    t.about("a box that walking agents keep out of");
    ENGINE_FIELD(center).about("middle of the box, in the object's frame");
    ENGINE_FIELD(size).about("extent of the box along each local axis, scaled and turned with the object");
}

} // namespace engine
