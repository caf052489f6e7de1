#pragma once
// A volume that agents keep out of: a box of `size` around `center` in its object's frame
// (scaled and turned with it). Whatever is inside, walkable or not, leaves the mesh, and agents
// keep their clearance from its sides. Read when the navigation mesh is made.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class NavObstacle : public Component {
public:
    Vec3 center;
    Vec3 size = Vec3::one();

    // The eight corners in world space.
    void worldCorners(Vec3 (&out)[8]) const;
};

} // namespace engine
