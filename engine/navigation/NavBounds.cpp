#include "engine/navigation/NavBounds.h"

#include <algorithm>

#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace engine {

void NavBounds::worldBox(Vec3& lo, Vec3& hi) const {
    const Vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const Vec3 p =
            transform().transformPoint({center.x + (i & 1 ? h.x : -h.x), center.y + (i & 2 ? h.y : -h.y),
                                        center.z + (i & 4 ? h.z : -h.z)});
        lo = i == 0 ? p : Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = i == 0 ? p : Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

ENGINE_COMPONENT(NavBounds) {
    t.about("limits the navigation mesh to a box around the battlefield");
    ENGINE_FIELD(center).about("middle of the box, in the object's frame");
    ENGINE_FIELD(size).about("extent of the box along each local axis");
}

} // namespace engine
