#pragma once
// Limits the navigation mesh to a box: a mission's ground runs to the horizon, but its agents
// keep to the battlefield, and a mesh of the whole ground costs its first load several times
// as much for nothing. The box is `size` around `center` in its object's frame; with several,
// the mesh covers the box around them all. Read when the navigation mesh is made.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class NavBounds : public Component {
public:
    Vec3 center;
    Vec3 size{100, 100, 100};

    // The world-space box around the turned and scaled box.
    void worldBox(Vec3& lo, Vec3& hi) const;
};

} // namespace engine
