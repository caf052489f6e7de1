#include "engine/navigation/Navigation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavBounds.h"
#include "engine/navigation/NavObstacle.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {

// An object's world pose, read once for all the points of a shape.
struct Pose {
    Vec3 position, scale;
    Quat rotation;
    explicit Pose(const Transform& t)
        : position(t.position()), scale(t.lossyScale()), rotation(t.rotation()) {}
    Vec3 operator()(Vec3 local) const { return position + rotation * engine::scale(scale, local); }
    bool mirrors() const { return scale.x * scale.y * scale.z < 0; }
};

class Builder {
public:
    explicit Builder(NavGeometry& g) : g_(g) {}

    int vertex(Vec3 p) {
        g_.vertices.push_back(p);
        return int(g_.vertices.size()) - 1;
    }
    void triangle(int a, int b, int c) { g_.triangles.insert(g_.triangles.end(), {a, b, c}); }
    // A triangle turned to face up: ground faces are walked on from above whatever their winding.
    void groundTriangle(int a, int b, int c) {
        const Vec3 &pa = g_.vertices[std::size_t(a)], &pb = g_.vertices[std::size_t(b)],
                   &pc = g_.vertices[std::size_t(c)];
        if (cross(pb - pa, pc - pa).y < 0) std::swap(b, c);
        triangle(a, b, c);
    }
    // A quad on a solid's surface, turned to face away from the solid's centre.
    void outwardQuad(int a, int b, int c, int d, Vec3 centre) {
        const Vec3 &pa = g_.vertices[std::size_t(a)], &pb = g_.vertices[std::size_t(b)],
                   &pc = g_.vertices[std::size_t(c)];
        const Vec3 mid = (pa + pc) * 0.5f;
        if (dot(cross(pb - pa, pc - pa), mid - centre) < 0) std::swap(b, d);
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // Samples (i, j) of an (n + 1) × (m + 1) grid, two up-facing triangles a cell.
    template <class F> void grid(int n, int m, F&& point) {
        const int base = int(g_.vertices.size());
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i <= n; ++i) vertex(point(i, j));
        const int w = n + 1;
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = base + j * w + i;
                groundTriangle(a, a + w, a + w + 1);
                groundTriangle(a, a + w + 1, a + 1);
            }
    }

    void box(const BoxCollider& c) {
        const Pose pose(c.transform());
        const Vec3 h = c.size() * 0.5f, o = c.center();
        int v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = vertex(
                pose({o.x + (i & 1 ? h.x : -h.x), o.y + (i & 2 ? h.y : -h.y), o.z + (i & 4 ? h.z : -h.z)}));
        const Vec3 centre = pose(o);
        static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& f : kFaces) outwardQuad(v[f[0]], v[f[1]], v[f[2]], v[f[3]], centre);
    }

    void mesh(const MeshCollider& c) {
        const auto& verts = c.vertices();
        const auto& tris = c.triangles();
        // This and the index check come before the first vertex is added, so a rejected mesh
        // leaves nothing behind.
        if (tris.size() % 3 != 0) return;
        for (int t : tris)
            if (t < 0 || std::size_t(t) >= verts.size()) return; // the collider warns about it
        const Pose pose(c.transform());
        const int base = int(g_.vertices.size());
        for (Vec3 p : verts) vertex(pose(c.center() + p));
        // A mirrored pose reverses the winding, so the last two indices trade places to keep each
        // face pointing to its own side.
        for (std::size_t i = 0; i < tris.size(); i += 3) {
            if (pose.mirrors())
                triangle(base + tris[i], base + tris[i + 2], base + tris[i + 1]);
            else
                triangle(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
        }
    }

    void terrain(const TerrainCollider& c) {
        const int nx = c.samplesX(), nz = c.samplesZ();
        if (nx < 2 || nz < 2 || c.heights().size() != std::size_t(nx) * std::size_t(nz)) return;
        const Pose pose(c.transform());
        const Vec3 s = c.size(), o = c.center();
        grid(nx - 1, nz - 1, [&](int i, int j) {
            return pose({o.x + s.x * float(i) / float(nx - 1), o.y + c.sampleHeight(i, j),
                         o.z + s.z * float(j) / float(nz - 1)});
        });
    }

    // The surface a terrain renderer draws, on its own grid.
    void terrain(const MeshRenderer& r) {
        const int n = std::clamp(r.segments, 2, 256);
        const Pose pose(r.transform());
        const Vec3 s = r.size;
        grid(n, n, [&](int i, int j) {
            const float x = -s.x * 0.5f + s.x * float(i) / float(n),
                        z = -s.z * 0.5f + s.z * float(j) / float(n);
            return pose({x, r.heightAt(x, z), z});
        });
    }

    void obstacle(const NavObstacle& o) {
        Vec3 corners[8];
        o.worldCorners(corners);
        NavGeometry::Obstacle ob;
        ob.minY = ob.maxY = corners[0].y;
        for (const Vec3& c : corners) {
            ob.minY = std::min(ob.minY, c.y);
            ob.maxY = std::max(ob.maxY, c.y);
        }
        ob.outline = hull(corners);
        // Fewer than three points enclose no area, as when the box is flat and seen edge on.
        if (ob.outline.size() >= 3) g_.obstacles.push_back(std::move(ob));
    }

private:
    // Convex hull in the ground plane, counter-clockwise in (x, z).
    static std::vector<Vec3> hull(const Vec3 (&pts)[8]) {
        std::vector<Vec3> p(std::begin(pts), std::end(pts));
        for (Vec3& v : p) v.y = 0;
        std::sort(p.begin(), p.end(), [](Vec3 a, Vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
        auto turn = [](Vec3 o, Vec3 a, Vec3 b) {
            return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
        };
        std::vector<Vec3> h(2 * p.size());
        std::size_t k = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            while (k >= 2 && turn(h[k - 2], h[k - 1], p[i]) <= 1e-6f) --k;
            h[k++] = p[i];
        }
        for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
            while (k >= t && turn(h[k - 2], h[k - 1], p[i]) <= 1e-6f) --k;
            h[k++] = p[i];
        }
        h.resize(k > 0 ? k - 1 : 0);
        return h;
    }

    NavGeometry& g_;
};

// Agents are not scenery: a collider that moves with one would block its own way.
bool underAgent(const SceneObject& o) {
    // Starts at the object itself, so a collider on the agent's own object counts too.
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->object().getComponent<NavAgent>()) return true;
    return false;
}

// Tells navigation worlds apart for the agents that joined one, also when a new one takes
// an old one's address. It names worlds and holds nothing of any, so every engine shares it.
std::atomic<std::uint64_t> nextSerial{0};

} // namespace

NavGeometry NavGeometry::collect(const World& world, std::vector<ObjectRef>* sources) {
    NavGeometry g;
    Builder b(g);
    for (SceneObject* o : world.objects()) {
        if (!o->activeInHierarchy() || o->destroyPending() || o->building()) continue;
        const std::size_t tris = g.triangles.size(), obstacles = g.obstacles.size();
        bool agent = false, checked = false, gaveBounds = false;
        for (const auto& up : o->components()) {
            Component* c = up.get();
            if (!c->enabled()) continue;
            if (auto* col = dynamic_cast<Collider*>(c)) {
                if (col->isTrigger() || col->attachedBody()) continue;
                if (!checked) {
                    agent = underAgent(*o);
                    checked = true;
                }
                if (agent) continue;
                if (auto* box = dynamic_cast<BoxCollider*>(col))
                    b.box(*box);
                else if (auto* mesh = dynamic_cast<MeshCollider*>(col))
                    b.mesh(*mesh);
                else if (auto* terrain = dynamic_cast<TerrainCollider*>(col))
                    b.terrain(*terrain);
            } else if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
                if (r->kind() == MeshKind::Terrain && !o->getComponent<TerrainCollider>()) b.terrain(*r);
            } else if (auto* ob = dynamic_cast<NavObstacle*>(c)) {
                b.obstacle(*ob);
            } else if (auto* nb = dynamic_cast<NavBounds*>(c)) {
                Vec3 lo, hi;
                nb->worldBox(lo, hi);
                if (g.bounded) {
                    lo = {std::min(lo.x, g.boundsMin.x), std::min(lo.y, g.boundsMin.y),
                          std::min(lo.z, g.boundsMin.z)};
                    hi = {std::max(hi.x, g.boundsMax.x), std::max(hi.y, g.boundsMax.y),
                          std::max(hi.z, g.boundsMax.z)};
                }
                g.boundsMin = lo;
                g.boundsMax = hi;
                g.bounded = gaveBounds = true;
            }
        }
        if (sources && (gaveBounds || g.triangles.size() != tris || g.obstacles.size() != obstacles))
            sources->push_back(o->ref());
    }
    return g;
}

// Counting before reading makes the first serial 1, so an agent's initial 0 matches no world.
NavigationWorld::NavigationWorld() : serial_(++nextSerial) {}

void NavigationWorld::rebuild(World& world) {
    // collect() only appends to the list, so the old sources must go first.
    sources_.clear();
    const NavGeometry g = NavGeometry::collect(world, &sources_);
    sceneName_ = world.engine().scenes().currentName();
    sceneIndex_ = world.engine().scenes().currentIndex();
    built_ = true;
    build(g, report_);
    ++report_.builds;
}

bool NavigationWorld::stale(const World& world) const {
    if (!built_) return true;
    const SceneManager& scenes = world.engine().scenes();
    if (scenes.currentIndex() != sceneIndex_ || scenes.currentName() != sceneName_) return true;
    // The same scene loaded again has new objects: the old ones that gave the geometry are gone.
    return !sources_.empty() &&
           std::none_of(sources_.begin(), sources_.end(), [](const ObjectRef& r) { return r.exists(); });
}

void NavigationWorld::prepare(World& world) {
    if (world.findComponent<NavAgent>() && stale(world)) rebuild(world);
}

void NavigationWorld::tick(World& world, const Clock& clock) {
    // lastFrame_ starts at the largest value, so frame 0 is not taken for one already done.
    if (clock.frame() == lastFrame_) return;
    lastFrame_ = clock.frame();
    if (stale(world)) rebuild(world);
    step(clock.delta());
}

namespace {

// Keeps the agents in a plain vector where agents_[a.navSlot] == &a for each one registered;
// adding and removing maintain that together.
class NullNavigation final : public NavigationWorld {
public:
    bool samplePosition(Vec3 p, float, Vec3& out) const override {
        out = p;
        return true;
    }
    bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const override {
        // The end corner takes the height of the start, as movement here is horizontal.
        corners = {from, {to.x, from.y, to.z}};
        return true;
    }
    void addAgent(NavAgent& a) override {
        a.navSlot = int(agents_.size());
        agents_.push_back(&a);
    }
    void removeAgent(NavAgent& a) override {
        const int i = a.navSlot;
        // The slot must hold this very agent, so removing one twice or one never added does
        // nothing.
        if (i < 0 || std::size_t(i) >= agents_.size() || agents_[std::size_t(i)] != &a) return;
        // The last agent fills the gap: removing slot 0 of three moves the one from slot 2 to 0
        // and renumbers it. The order of vector entries is therefore not kept.
        agents_[std::size_t(i)] = agents_.back();
        agents_[std::size_t(i)]->navSlot = i;
        agents_.pop_back();
        // Comes after the renumbering, so that removing the last agent, which is moved onto
        // itself, still ends at -1.
        a.navSlot = -1;
    }
    float remainingDistance(const NavAgent& a) const override {
        if (!a.hasDestination()) return 0;
        const Vec3 p = a.transform().position(), d = a.destination();
        return distance(p, {d.x, p.y, d.z});
    }
    bool hasPath(const NavAgent& a) const override { return a.hasDestination(); }

protected:
    void build(const NavGeometry&, NavBuildReport& report) override {
        report.hasMesh = false;
        report.fromCache = false;
        report.polygons = 0;
    }
    void step(float dt) override {
        for (NavAgent* a : agents_) {
            // Skipping dt <= 0 also keeps move / dt below from dividing by zero.
            if (!a->hasDestination() || a->isStopped() || dt <= 0) {
                a->setVelocity({});
                continue;
            }
            const Vec3 p = a->transform().position(), d = a->destination();
            const Vec3 off = Vec3{d.x, p.y, d.z} - p;
            const float dist = off.length(), left = dist - std::max(a->stoppingDistance, 0.0f);
            if (left <= 0) {
                a->setVelocity({});
                continue;
            }
            // At speed 3.5 and dt 0.02 a step is 0.07, but with 0.05 left it is 0.05, so the agent
            // never passes its stopping point.
            const float move = std::min(std::max(a->speed, 0.0f) * dt, left);
            // dist is above zero here, because left is positive and never larger than dist.
            const Vec3 dir = off / dist;
            // On the last step the destination's own x and z are used, so rounding leaves no
            // remainder to creep along.
            a->applyMotion(move >= dist ? Vec3{d.x, p.y, d.z} : p + dir * move, dir * (move / dt), dt);
        }
    }

private:
    std::vector<NavAgent*> agents_;
};

} // namespace

std::unique_ptr<NavigationWorld> makeNullNavigation() {
    return std::make_unique<NullNavigation>();
}

} // namespace engine
