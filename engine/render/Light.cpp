#include "engine/render/Light.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

Vec3 Light::direction() const { return transform().forward(); }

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
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("shadows", &Light::shadows);
    t.field("shadowDistance", &Light::shadowDistance);
    t.field("shadowStrength", &Light::shadowStrength);
    t.field("ambient", &Light::ambient);
    t.field("skyTop", &Light::skyTop);
    t.field("skyHorizon", &Light::skyHorizon);
    t.field("groundColor", &Light::groundColor);
    t.field("fogDensity", &Light::fogDensity);
}

} // namespace engine
