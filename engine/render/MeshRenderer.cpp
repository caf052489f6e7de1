#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

struct KindName {
    const char* name;
    MeshKind kind;
};
constexpr KindName kKinds[] = {{"box", MeshKind::Box},           {"sphere", MeshKind::Sphere},
                               {"cylinder", MeshKind::Cylinder}, {"cone", MeshKind::Cone},
                               {"capsule", MeshKind::Capsule},   {"plane", MeshKind::Plane},
                               {"terrain", MeshKind::Terrain}};

float lattice(int x, int z, int seed) {
    std::uint32_t h =
        std::uint32_t(x) * 374761393u + std::uint32_t(z) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffff) / float(0xffffff);
}

float valueNoise(float x, float z, int seed) {
    // floor, not a bare cast, keeps cells even across zero: -0.25 falls in cell -1 with tx = 0.75.
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = int(fx), iz = int(fz);
    float tx = x - fx, tz = z - fz;
    // Eases the blend so its slope is 0 at grid points, which avoids creases between cells: 0.25
    // becomes 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    tz = tz * tz * (3 - 2 * tz);
    const float a = lattice(ix, iz, seed), b = lattice(ix + 1, iz, seed);
    const float c = lattice(ix, iz + 1, seed), d = lattice(ix + 1, iz + 1, seed);
    return lerp(lerp(a, b, tx), lerp(c, d, tx), tz);
}

} // namespace

MeshKind MeshRenderer::kind() const {
    for (const KindName& k : kKinds)
        if (mesh == k.name) return k.kind;
    return MeshKind::Box;
}

void MeshRenderer::onCreate() {
    for (const KindName& k : kKinds)
        if (mesh == k.name) return;
    log::warning("mesh renderer on \"" + object().name() + "\": unknown mesh \"" + mesh +
                 "\", drawn as a box");
}

float MeshRenderer::terrainHeight(float x, float z, Vec3 size, int seed, float frequency, float flatRadius) {
    // Four octaves of value noise in 0..1, shaped so valleys are broad and hills rounded.
    float h = 0, amp = 0.5f, f = frequency, norm = 0;
    for (int o = 0; o < 4; ++o) {
        // The seed offset gives each octave its own pattern.
        h += amp * valueNoise(x * f, z * f, seed + o * 101);
        norm += amp;
        amp *= 0.5f;
        // Slightly more than double, so the octaves' grid points seldom line up away from the
        // origin.
        f *= 2.03f;
    }
    // The amplitudes 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375; dividing by that restores the 0
    // to 1 range.
    h /= norm;
    h = h * h * (3 - 2 * h);
    if (flatRadius > 0) {
        const float r = std::sqrt(x * x + z * z);
        // The ramp out of the flat area is half its radius wide, and at least 1 unit. With a
        // radius of 20 the height is 0 up to 20, halved at 25 and full from 30.
        const float edge = std::max(flatRadius * 0.5f, 1.0f);
        h *= clamp01((r - flatRadius) / edge);
    }
    return h * size.y;
}

float MeshRenderer::heightAt(float x, float z) const {
    return kind() == MeshKind::Terrain
               ? terrainHeight(x, z, size, terrainSeed, terrainFrequency, terrainFlatRadius)
               : 0;
}

Vec3 MeshRenderer::localCentre() const {
    switch (kind()) {
    case MeshKind::Terrain:
        return {0, size.y * 0.5f, 0};
    default:
        return Vec3::zero();
    }
}

Vec3 MeshRenderer::localHalfExtents() const {
    Vec3 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    if (kind() == MeshKind::Plane) h.y = 0;
    return h;
}

void MeshRenderer::worldBounds(Vec3& centre, float& radius) const {
    const Transform& t = transform();
    centre = t.transformPoint(localCentre());
    const Vec3 s = t.lossyScale();
    // The largest scale axis covers uneven scaling at the cost of a looser sphere: a 2-unit cube
    // scaled by (1, 3, 1) gets a radius of about 5.2.
    const float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    radius = localHalfExtents().length() * k;
}

void MeshRenderer::updateVisibility(const World& world, Vec2 screen) {
    // Reused, one set per engine, so culling allocates nothing.
    struct Scratch {
        std::vector<Camera*> cameras;
        std::vector<MeshRenderer*> renderers;
        std::vector<Camera::Frustum> frusta;
    };
    Scratch& s = world.engine().classWide<Scratch>();
    auto& cameras = s.cameras;
    auto& renderers = s.renderers;
    auto& frusta = s.frusta;
    Camera::drawOrder(world, cameras);
    frusta.clear();
    for (const Camera* c : cameras) {
        const Rect r = c->pixelRect(screen);
        // A camera with an empty viewport shows nothing, so it must not mark anything as seen.
        if (r.width > 0 && r.height > 0) frusta.push_back(c->frustum(screen));
    }
    // Inactive renderers are not drawn, so none of them is seen either.
    for (SceneObject* o : world.objects())
        if (!o->activeInHierarchy())
            if (auto* m = o->getComponent<MeshRenderer>()) m->visible_ = false;
    world.findComponents<MeshRenderer>(renderers);
    for (MeshRenderer* m : renderers) {
        // Cleared first, so a renderer that is disabled or missed by every frustum ends up unseen.
        // One frustum that sees it is enough.
        m->visible_ = false;
        if (!m->enabled()) continue;
        Vec3 c;
        float r;
        m->worldBounds(c, r);
        for (const Camera::Frustum& f : frusta)
            if (f.sees(c, r)) {
                m->visible_ = true;
                break;
            }
    }
}

ENGINE_COMPONENT(MeshRenderer) {
    t.about("draws a simple shape (box, sphere, cylinder, cone, capsule, plane or terrain) with a plain "
            "material");
    ENGINE_FIELD(mesh).about(
        "the shape: \"box\", \"sphere\", \"cylinder\", \"cone\", \"capsule\", \"plane\" or \"terrain\"");
    ENGINE_FIELD(size).about("the shape's bounding box in local units");
    ENGINE_FIELD(segments).about("sides around a round shape; a terrain's cells along each side");
    ENGINE_FIELD(color).about("colour of the surface, multiplied into the texture");
    ENGINE_FIELD(texture).about("image on the surface; none: plain colour");
    ENGINE_FIELD(tiling).about("how many times the texture repeats across the shape");
    ENGINE_FIELD(emission).about("0 lit by the sun, 1 shows its colour at full strength whatever the light");
    ENGINE_FIELD(castShadows).about("throws a shadow");
    ENGINE_FIELD(receiveShadows).about("shows the shadows thrown on it");
    ENGINE_FIELD(terrainSeed).about("picks the terrain's hills; the same seed always gives the same ground");
    ENGINE_FIELD(terrainFrequency).about("hills per world unit of a terrain");
    ENGINE_FIELD(terrainFlatRadius)
        .about("a terrain stays flat this far from its centre, for the battlefield");
}

} // namespace engine
