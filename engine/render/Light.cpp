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
    // The first enabled light in the world's listing order wins, with no comparison of intensity.
    // Callers must handle nullptr when none is enabled.
    for (Light* l : all)
        if (l->enabled()) return l;
    return nullptr;
}

ENGINE_COMPONENT(Light) {
    t.about("the scene's sun, shining along its forward axis, with the sky, ambient light and fog");
    ENGINE_FIELD(color).about("colour of the sunlight");
    ENGINE_FIELD(intensity).atLeast(0).about("strength of the sunlight");
    ENGINE_FIELD(shadows).about("the sun casts shadows");
    ENGINE_FIELD(shadowDistance).atLeast(0).about("shadows are drawn this far around the main camera's view");
    ENGINE_FIELD(shadowStrength).range(0, 1).about("how dark shadows are, 0 none to 1 black");
    ENGINE_FIELD(ambient).about("light that reaches everything, shadowed or not");
    ENGINE_FIELD(skyTop).about("colour of the sky straight up");
    ENGINE_FIELD(skyHorizon).about("colour of the sky at the horizon, also the fog's colour");
    ENGINE_FIELD(groundColor).about("colour of the sky below the horizon");
    ENGINE_FIELD(fogDensity).atLeast(0).about("thickness of the distance fog; 0 for none");
}

} // namespace engine
