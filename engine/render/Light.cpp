#include "engine/render/Light.h"

#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

Vec3 Light::direction() const {
    return transform().forward();
}

Light* Light::main(const World& world) {
    // Reused, one per engine, so the per-frame lookup allocates nothing.
    struct Scratch {
        std::vector<Light*> all;
    };
    std::vector<Light*>& all = world.engine().classWide<Scratch>().all;
    world.findComponents<Light>(all);
    for (Light* l : all)
        if (l->enabled()) return l;
    return nullptr;
}

ENGINE_COMPONENT(Light) {
    ENGINE_FIELD(color);
    ENGINE_FIELD(intensity).atLeast(0);
    ENGINE_FIELD(shadows);
    ENGINE_FIELD(shadowDistance).atLeast(0).about("shadows are drawn this far around the main camera's view");
    ENGINE_FIELD(shadowStrength).range(0, 1);
    ENGINE_FIELD(ambient);
    ENGINE_FIELD(skyTop);
    ENGINE_FIELD(skyHorizon);
    ENGINE_FIELD(groundColor);
    ENGINE_FIELD(fogDensity).atLeast(0).about("exponential-squared; 0 for none");
}

} // namespace engine
