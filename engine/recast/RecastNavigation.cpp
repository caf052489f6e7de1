#include "engine/recast/RecastNavigation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourStatus.h>
#include <recastnavigation/Recast.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavAgent.h"
#include "engine/core/Transform.h"

static_assert(sizeof(engine::Vec3) == 3 * sizeof(float), "vertices are handed to Recast as packed floats");

namespace engine {
namespace {

constexpr std::uint32_t kFileMagic = 0x56414e53; // "SNAV"
constexpr std::uint32_t kFileVersion = 2; // part of every key: change it when the build changes
constexpr unsigned short kWalkable = 1; // Detour's default filter skips polygons with no flags
constexpr int kQueryNodes = 8192;
constexpr int kMaxPath = 1024;
constexpr int kMaxCorners = 256;
constexpr float kArrived = 0.05f;  // what "at the destination" means with no stopping distance
constexpr float kRearm = 0.25f;    // pushed this far past its stopping distance, an agent moves again
constexpr float kMoved = 1e-3f;    // an object moved by hand farther than this is placed again
// Cells along a side of a tile. Small: making polygons costs far more than linearly in a tile's
// contour lengths (128 took four times as long as 48 on a hilly mission ground).
constexpr int kTileCells = 48;

struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) { bytes(&v, sizeof v); }
};

struct FileHeader {
    std::uint32_t magic, version;
    std::uint64_t key;
    std::uint64_t checksum;
    std::uint32_t size, reserved;
};

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

using Heightfield = Owned<rcHeightfield, rcFreeHeightField>;
using CompactHeightfield = Owned<rcCompactHeightfield, rcFreeCompactHeightfield>;
using ContourSet = Owned<rcContourSet, rcFreeContourSet>;
using PolyMesh = Owned<rcPolyMesh, rcFreePolyMesh>;
using PolyMeshDetail = Owned<rcPolyMeshDetail, rcFreePolyMeshDetail>;
using NavMesh = Owned<dtNavMesh, dtFreeNavMesh>;
using NavQuery = Owned<dtNavMeshQuery, dtFreeNavMeshQuery>;
using Crowd = Owned<dtCrowd, dtFreeCrowd>;

const float* raw(const Vec3& v) { return &v.x; }
Vec3 vec(const float* p) { return {p[0], p[1], p[2]}; }

// Signed area in the ground plane, of (x, y, z) triples.
float planArea(const float* v, int n) {
    float a = 0;
    for (int i = 0, j = n - 1; i < n; j = i++) a += v[j * 3] * v[i * 3 + 2] - v[i * 3] * v[j * 3 + 2];
    return a * 0.5f;
}

// The obstacle's outline grown by the agents' clearance (null areas are marked after the
// erosion, which would otherwise have kept that clearance).
std::vector<float> grownOutline(const NavGeometry::Obstacle& ob, float by) {
    std::vector<float> in;
    for (const Vec3& p : ob.outline) in.insert(in.end(), {p.x, 0.0f, p.z});
    const int n = int(ob.outline.size());
    if (by <= 0) return in;
    std::vector<float> out(std::size_t(n) * 2 * 3 * 4);
    const int maxOut = int(out.size() / 3);
    int m = rcOffsetPoly(in.data(), n, by, out.data(), maxOut);
    // The offset direction follows the winding: turn the outline round if it shrank.
    if (m >= 3 && std::fabs(planArea(out.data(), m)) < std::fabs(planArea(in.data(), n))) {
        std::vector<float> rev;
        for (int i = n - 1; i >= 0; --i) rev.insert(rev.end(), {in[std::size_t(i) * 3], 0.0f, in[std::size_t(i) * 3 + 2]});
        m = rcOffsetPoly(rev.data(), n, by, out.data(), maxOut);
    }
    if (m < 3) return in;
    out.resize(std::size_t(m) * 3);
    return out;
}

// The walkable faces of the source geometry by ground cell. The mesh's heights are voxel
// heights, a little above the ground on slopes; agents stand on the faces themselves.
class SurfaceGrid {
public:
    void build(const NavGeometry& g, float minUp) {
        faces_.clear();
        for (std::size_t t = 0; t + 2 < g.triangles.size(); t += 3) {
            Face f{g.vertices[std::size_t(g.triangles[t])], g.vertices[std::size_t(g.triangles[t + 1])],
                   g.vertices[std::size_t(g.triangles[t + 2])]};
            const Vec3 n = cross(f.b - f.a, f.c - f.a).normalized();
            if (n.y > minUp) faces_.push_back(f);
        }
        start_.clear();
        items_.clear();
        if (faces_.empty()) return;
        lo_ = {faces_[0].a.x, faces_[0].a.z};
        Vec2 hi = lo_;
        for (const Face& f : faces_)
            for (Vec3 p : {f.a, f.b, f.c}) {
                lo_ = {std::min(lo_.x, p.x), std::min(lo_.y, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.z)};
            }
        cell_ = std::max({(hi.x - lo_.x) / 256, (hi.y - lo_.y) / 256, 1.0f});
        nx_ = std::max(1, int(std::ceil((hi.x - lo_.x) / cell_)));
        nz_ = std::max(1, int(std::ceil((hi.y - lo_.y) / cell_)));
        start_.assign(std::size_t(nx_) * std::size_t(nz_) + 1, 0);
        // Two passes: count each cell's faces, then place them.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int> fill;
            if (pass == 1) {
                for (std::size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
                items_.resize(std::size_t(start_.back()));
                fill.assign(start_.begin(), start_.end() - 1);
            }
            for (std::size_t i = 0; i < faces_.size(); ++i) {
                const Face& f = faces_[i];
                const int x0 = cellX(std::min({f.a.x, f.b.x, f.c.x})), x1 = cellX(std::max({f.a.x, f.b.x, f.c.x}));
                const int z0 = cellZ(std::min({f.a.z, f.b.z, f.c.z})), z1 = cellZ(std::max({f.a.z, f.b.z, f.c.z}));
                for (int z = z0; z <= z1; ++z)
                    for (int x = x0; x <= x1; ++x) {
                        const std::size_t c = std::size_t(z) * std::size_t(nx_) + std::size_t(x);
                        if (pass == 0) ++start_[c + 1];
                        else items_[std::size_t(fill[c]++)] = int(i);
                    }
            }
        }
    }

    // The height of the face under (p.x, p.z) nearest p.y, no farther from it than `reach`.
    bool height(Vec3 p, float reach, float& out) const {
        if (start_.empty()) return false;
        const float fx = (p.x - lo_.x) / cell_, fz = (p.z - lo_.y) / cell_;
        if (fx < 0 || fz < 0 || fx > float(nx_) || fz > float(nz_)) return false;
        const std::size_t c = std::size_t(std::min(int(fz), nz_ - 1)) * std::size_t(nx_) + std::size_t(std::min(int(fx), nx_ - 1));
        bool found = false;
        for (int k = start_[c]; k < start_[c + 1]; ++k) {
            const Face& f = faces_[std::size_t(items_[std::size_t(k)])];
            float h;
            if (!f.heightAt(p.x, p.z, h) || std::fabs(h - p.y) > reach) continue;
            if (!found || std::fabs(h - p.y) < std::fabs(out - p.y)) out = h;
            found = true;
        }
        return found;
    }

private:
    struct Face {
        Vec3 a, b, c;
        bool heightAt(float x, float z, float& h) const {
            const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
            if (std::fabs(d) < 1e-12f) return false;
            const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
            const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
            const float w = 1 - u - v;
            constexpr float e = -1e-5f;
            if (u < e || v < e || w < e) return false;
            h = u * a.y + v * b.y + w * c.y;
            return true;
        }
    };
    int cellX(float x) const { return std::clamp(int((x - lo_.x) / cell_), 0, nx_ - 1); }
    int cellZ(float z) const { return std::clamp(int((z - lo_.y) / cell_), 0, nz_ - 1); }

    std::vector<Face> faces_;
    std::vector<int> start_, items_;
    Vec2 lo_;
    float cell_ = 1;
    int nx_ = 0, nz_ = 0;
};

dtCrowdAgentParams paramsOf(const NavAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.05f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

bool sameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed && a.updateFlags == b.updateFlags;
}

class RecastNavigation final : public NavigationWorld {
public:
    explicit RecastNavigation(RecastNavigationOptions o) : settings_(o.mesh) {
        threads_ = o.buildThreads > 0 ? o.buildThreads : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        if (o.cache) cacheDir_ = o.cacheDir;
        NavMeshSettings& s = settings_;
        s.cellSize = std::max(s.cellSize, 0.01f);
        s.cellHeight = std::max(s.cellHeight, 0.01f);
        s.agentHeight = std::max(s.agentHeight, 3 * s.cellHeight);
        s.agentRadius = std::max(s.agentRadius, 0.0f);
        s.agentMaxClimb = std::max(s.agentMaxClimb, 0.0f);
        s.agentMaxSlope = std::clamp(s.agentMaxSlope, 0.0f, 89.0f);
        s.maxCellsPerSide = std::max(s.maxCellsPerSide, 16);
    }

    bool samplePosition(Vec3 p, float maxDistance, Vec3& out) const override {
        if (!query_) return false;
        const float ext[3] = {maxDistance, maxDistance, maxDistance};
        dtPolyRef ref = 0;
        float pt[3];
        query_->findNearestPoly(raw(p), ext, &filter_, &ref, pt);
        if (!ref || distance(vec(pt), p) > maxDistance) return false;
        out = vec(pt);
        return true;
    }

    bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const override {
        corners.clear();
        dtPolyRef start = 0, end = 0;
        float startPos[3], endPos[3];
        if (!nearestPoly(from, start, startPos)) return false;
        resolve(start, to, end, endPos);
        return straightPath(start, startPos, end, endPos, &corners) >= 0;
    }

    void addAgent(NavAgent& a) override {
        a.navSlot = int(agents_.size());
        agents_.push_back(Agent{&a});
    }

    void removeAgent(NavAgent& a) override {
        const int i = a.navSlot;
        if (i < 0 || std::size_t(i) >= agents_.size() || agents_[std::size_t(i)].agent != &a) return;
        if (crowd_ && agents_[std::size_t(i)].crowd >= 0) crowd_->removeAgent(agents_[std::size_t(i)].crowd);
        agents_[std::size_t(i)] = agents_.back();
        agents_[std::size_t(i)].agent->navSlot = i;
        agents_.pop_back();
        a.navSlot = -1;
    }

    float remainingDistance(const NavAgent& a) const override {
        const Agent* r = find(a);
        if (!r || !r->hasTarget || r->crowd < 0) return 0;
        const dtCrowdAgent* ag = crowd_->getAgent(r->crowd);
        const float d = straightPath(ag->corridor.getFirstPoly(), ag->npos, r->targetRef, r->targetPos, nullptr);
        return d < 0 ? 0 : d;
    }

    bool hasPath(const NavAgent& a) const override {
        const Agent* r = find(a);
        return r && r->crowd >= 0 && r->hasTarget;
    }

protected:
    void build(const NavGeometry& g, NavBuildReport& report) override {
        const auto started = std::chrono::steady_clock::now();
        crowd_.reset();
        query_.reset();
        mesh_.reset();
        islands_.clear();
        tileOffsets_.clear();
        surface_ = SurfaceGrid{};
        for (Agent& r : agents_) r.crowd = -1;
        report.hasMesh = report.fromCache = false;
        report.key = 0;
        report.polygons = 0;
        if (g.empty()) {
            log::info("navigation: the scene has no walkable geometry");
            return;
        }

        Vec3 lo = g.vertices[0], hi = g.vertices[0];
        for (const Vec3& v : g.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        if (g.bounded) {
            lo.x = std::max(lo.x, g.boundsMin.x), lo.z = std::max(lo.z, g.boundsMin.z);
            hi.x = std::min(hi.x, g.boundsMax.x), hi.z = std::min(hi.z, g.boundsMax.z);
            if (lo.x >= hi.x || lo.z >= hi.z) {
                log::info("navigation: nothing walkable inside the navigation bounds");
                return;
            }
        }
        // A large ground gets larger cells, so its build time and memory stay bounded.
        const float extent = std::max(hi.x - lo.x, hi.z - lo.z);
        const float cs = std::max(settings_.cellSize, extent / float(settings_.maxCellsPerSide));
        const std::uint64_t key = keyOf(g, cs);
        report.key = key;
        report.cellSize = cs;

        bool fromCache = !cacheDir_.empty() && load(key);
        if (!fromCache) {
            std::vector<Tile> tiles;
            dtNavMeshParams params{};
            if (!buildTiles(g, cs, lo, hi, params, tiles) || !adopt(params, tiles)) return;
            if (!cacheDir_.empty()) save(key, params, tiles);
        }
        finish();
        surface_.build(g, std::cos(settings_.agentMaxSlope * kDegToRad) - 1e-3f);
        report.hasMesh = true;
        report.fromCache = fromCache;
        report.polygons = int(islands_.size());
        report.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        log::info(std::string("navigation mesh ") + (fromCache ? "loaded" : "built") + " in " +
                  std::to_string(int(std::lround(report.milliseconds))) + " ms: " + std::to_string(report.polygons) +
                  " polygons");
    }

    void step(float dt) override {
        if (!query_) {
            for (Agent& r : agents_) r.agent->setVelocity({});
            return;
        }
        // The crowd has a fixed size and widest agent: outgrown, it is made again larger.
        const int want = int(agents_.size());
        float widest = settings_.agentRadius;
        for (const Agent& r : agents_) widest = std::max(widest, paramsOf(*r.agent).radius);
        if (!crowd_ || want > capacity_ || widest > crowdRadius_) makeCrowd(std::max(32, want * 2), std::max(widest, crowdRadius_));
        if (!crowd_) return;

        for (Agent& r : agents_) sync(r);
        if (dt > 0) crowd_->update(dt, nullptr);
        for (Agent& r : agents_) {
            if (r.crowd < 0) continue;
            const dtCrowdAgent* ag = crowd_->getAgent(r.crowd);
            r.agent->applyMotion(onGround(vec(ag->npos)), vec(ag->vel), dt);
            r.written = r.agent->transform().position();
            checkArrival(r, *ag);
        }
    }

private:
    struct Agent {
        NavAgent* agent;
        int crowd = -1;
        std::uint32_t version = 0;
        bool fresh = false;     // just placed: its request is made again
        bool hasTarget = false;
        bool moving = false;    // the crowd has its target (else it is braking or standing)
        bool arrived = false;
        dtPolyRef targetRef = 0;
        float targetPos[3] = {0, 0, 0};
        Vec3 written;
        dtCrowdAgentParams params{};
    };

    const Agent* find(const NavAgent& a) const {
        const int i = a.navSlot;
        return i >= 0 && std::size_t(i) < agents_.size() && agents_[std::size_t(i)].agent == &a ? &agents_[std::size_t(i)]
                                                                                              : nullptr;
    }

    std::uint64_t keyOf(const NavGeometry& g, float cs) const {
        Fnv f;
        f.add(kFileVersion);
        f.add(DT_NAVMESH_VERSION);
        f.add(kTileCells);
        f.add(cs);
        f.add(settings_.cellHeight);
        f.add(settings_.agentHeight);
        f.add(settings_.agentRadius);
        f.add(settings_.agentMaxClimb);
        f.add(settings_.agentMaxSlope);
        f.add(g.bounded);
        if (g.bounded) {
            f.bytes(&g.boundsMin, sizeof(Vec3));
            f.bytes(&g.boundsMax, sizeof(Vec3));
        }
        f.add(g.vertices.size());
        f.bytes(g.vertices.data(), g.vertices.size() * sizeof(Vec3));
        f.add(g.triangles.size());
        f.bytes(g.triangles.data(), g.triangles.size() * sizeof(int));
        for (const auto& ob : g.obstacles) {
            f.add(ob.outline.size());
            f.bytes(ob.outline.data(), ob.outline.size() * sizeof(Vec3));
            f.add(ob.minY);
            f.add(ob.maxY);
        }
        return f.h;
    }

    // One square of the mesh, built on its own: the ground is cut into tiles built side by
    // side on several threads, and Detour joins them.
    struct Tile {
        int x = 0, z = 0;
        std::vector<int> triangles; // vertex indices of the faces that reach into it
        std::vector<unsigned char> areas;
        std::vector<int> obstacles;
        unsigned char* data = nullptr; // Detour's, dtAlloc'd
        int size = 0;
        const char* failed = nullptr;
    };

    rcConfig baseConfig(float cs) const {
        const NavMeshSettings& s = settings_;
        rcConfig cfg{};
        cfg.cs = cs;
        cfg.ch = s.cellHeight;
        cfg.walkableSlopeAngle = s.agentMaxSlope;
        cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
        cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
        cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
        cfg.maxEdgeLen = int(12 / cfg.cs);
        cfg.maxSimplificationError = 1.3f;
        cfg.minRegionArea = 8 * 8;
        cfg.mergeRegionArea = 20 * 20;
        cfg.maxVertsPerPoly = 6;
        // Coarse heights do: agents stand on the faces themselves (SurfaceGrid).
        cfg.detailSampleDist = cfg.cs * 10;
        cfg.detailSampleMaxError = cfg.ch * 3;
        cfg.tileSize = kTileCells;
        cfg.borderSize = cfg.walkableRadius + 3;
        cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
        return cfg;
    }

    bool buildTiles(const NavGeometry& g, float cs, Vec3 lo, Vec3 hi, dtNavMeshParams& params, std::vector<Tile>& tiles) {
        const rcConfig base = baseConfig(cs);
        // Room above the highest face, so a top surface has its clearance.
        const float b0[3] = {lo.x, lo.y - 1, lo.z}, b1[3] = {hi.x, hi.y + settings_.agentHeight + 1, hi.z};
        int cellsX = 0, cellsZ = 0;
        rcCalcGridSize(b0, b1, cs, &cellsX, &cellsZ);
        const int tw = (cellsX + kTileCells - 1) / kTileCells, th = (cellsZ + kTileCells - 1) / kTileCells;
        const float tileSide = float(kTileCells) * cs;

        const int nv = int(g.vertices.size()), nt = int(g.triangles.size() / 3);
        std::vector<unsigned char> areas(std::size_t(nt), 0);
        {
            rcContext ctx(false);
            rcMarkWalkableTriangles(&ctx, base.walkableSlopeAngle, raw(g.vertices[0]), nv, g.triangles.data(), nt, areas.data());
        }
        // Each face and obstacle goes to every tile its footprint reaches, border included.
        tiles.assign(std::size_t(tw) * std::size_t(th), Tile{});
        for (int z = 0; z < th; ++z)
            for (int x = 0; x < tw; ++x) {
                tiles[std::size_t(z * tw + x)].x = x;
                tiles[std::size_t(z * tw + x)].z = z;
            }
        const float pad = float(base.borderSize) * cs;
        auto spread = [&](float x0, float z0, float x1, float z1, auto&& add) {
            if (x1 + pad < b0[0] || z1 + pad < b0[2] || x0 - pad > b1[0] || z0 - pad > b1[2]) return; // out of bounds
            const int tx0 = std::clamp(int(std::floor((x0 - pad - b0[0]) / tileSide)), 0, tw - 1);
            const int tx1 = std::clamp(int(std::floor((x1 + pad - b0[0]) / tileSide)), 0, tw - 1);
            const int tz0 = std::clamp(int(std::floor((z0 - pad - b0[2]) / tileSide)), 0, th - 1);
            const int tz1 = std::clamp(int(std::floor((z1 + pad - b0[2]) / tileSide)), 0, th - 1);
            for (int z = tz0; z <= tz1; ++z)
                for (int x = tx0; x <= tx1; ++x) add(tiles[std::size_t(z * tw + x)]);
        };
        for (int t = 0; t < nt; ++t) {
            const int* i = &g.triangles[std::size_t(t) * 3];
            const Vec3 &a = g.vertices[std::size_t(i[0])], &b = g.vertices[std::size_t(i[1])], &c = g.vertices[std::size_t(i[2])];
            spread(std::min({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}), std::max({a.x, b.x, c.x}), std::max({a.z, b.z, c.z}),
                   [&](Tile& tile) {
                       tile.triangles.insert(tile.triangles.end(), i, i + 3);
                       tile.areas.push_back(areas[std::size_t(t)]);
                   });
        }
        for (std::size_t o = 0; o < g.obstacles.size(); ++o) {
            const auto& ob = g.obstacles[o];
            float x0 = ob.outline[0].x, x1 = x0, z0 = ob.outline[0].z, z1 = z0;
            for (const Vec3& p : ob.outline) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
            }
            const float r = settings_.agentRadius;
            spread(x0 - r, z0 - r, x1 + r, z1 + r, [&](Tile& tile) { tile.obstacles.push_back(int(o)); });
        }

        std::atomic<std::size_t> next{0};
        auto work = [&] {
            rcContext ctx(false);
            for (std::size_t i; (i = next++) < tiles.size();) {
                Tile& tile = tiles[i];
                if (tile.triangles.empty()) continue;
                rcConfig cfg = base;
                cfg.bmin[0] = b0[0] + float(tile.x) * tileSide - pad;
                cfg.bmin[1] = b0[1];
                cfg.bmin[2] = b0[2] + float(tile.z) * tileSide - pad;
                cfg.bmax[0] = b0[0] + float(tile.x + 1) * tileSide + pad;
                cfg.bmax[1] = b1[1];
                cfg.bmax[2] = b0[2] + float(tile.z + 1) * tileSide + pad;
                tile.failed = buildTile(ctx, cfg, g, b0, b1, tile);
            }
        };
        std::vector<std::thread> pool;
        for (int k = 1; k < std::min(threads_, int(tiles.size())); ++k) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();

        bool ok = true;
        for (Tile& tile : tiles)
            if (tile.failed) {
                log::error(std::string("navigation: building the mesh failed at ") + tile.failed);
                ok = false;
            }
        std::erase_if(tiles, [](const Tile& t) { return !t.data; });
        if (ok && tiles.empty()) log::info("navigation: nothing in the scene can be walked on");
        if (!ok || tiles.empty()) {
            for (Tile& t : tiles) dtFree(t.data);
            tiles.clear();
            return false;
        }
        rcVcopy(params.orig, b0);
        params.tileWidth = params.tileHeight = tileSide;
        int tileBits = 0;
        while ((1 << tileBits) < tw * th) ++tileBits;
        tileBits = std::min(tileBits, 14);
        params.maxTiles = 1 << tileBits;
        params.maxPolys = 1 << (22 - tileBits);
        return true;
    }

    // Returns what failed, or null; a tile with nothing to walk on gets no data.
    // `keepMin`..`keepMax` is the mesh's whole extent: cells past it are left out.
    const char* buildTile(rcContext& ctx, const rcConfig& cfg, const NavGeometry& g, const float* keepMin,
                          const float* keepMax, Tile& tile) const {
        const NavMeshSettings& s = settings_;
        Heightfield hf(rcAllocHeightfield());
        if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            return "the heightfield";
        if (!rcRasterizeTriangles(&ctx, raw(g.vertices[0]), int(g.vertices.size()), tile.triangles.data(), tile.areas.data(),
                                  int(tile.areas.size()), *hf, cfg.walkableClimb))
            return "rasterising";
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

        CompactHeightfield chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
            return "the compact heightfield";
        hf.reset();
        // Bounds cut through ground: before the erosion, so agents keep their clearance from the cut.
        if (g.bounded) {
            const float far = 1e6f;
            const float cut[4][2][3] = {{{-far, -far, -far}, {keepMin[0], far, far}},
                                        {{keepMax[0], -far, -far}, {far, far, far}},
                                        {{-far, -far, -far}, {far, far, keepMin[2]}},
                                        {{-far, -far, keepMax[2]}, {far, far, far}}};
            for (const auto& box : cut)
                if (box[0][0] < cfg.bmax[0] && box[1][0] > cfg.bmin[0] && box[0][2] < cfg.bmax[2] && box[1][2] > cfg.bmin[2])
                    rcMarkBoxArea(&ctx, box[0], box[1], RC_NULL_AREA, *chf);
        }
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return "the erosion";
        // After the erosion: marked before it, what lies under an obstacle would stay walkable.
        for (int o : tile.obstacles) {
            const auto& ob = g.obstacles[std::size_t(o)];
            const std::vector<float> outline = grownOutline(ob, s.agentRadius);
            rcMarkConvexPolyArea(&ctx, outline.data(), int(outline.size() / 3), ob.minY - s.agentMaxClimb, ob.maxY,
                                 RC_NULL_AREA, *chf);
        }
        // Layers: the quickest partition that still makes sound polygons in small tiles.
        if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) return "the regions";

        ContourSet cset(rcAllocContourSet());
        if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return "the contours";
        if (cset->nconts == 0) return nullptr;
        PolyMesh pm(rcAllocPolyMesh());
        if (!pm || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm)) return "the polygons";
        PolyMeshDetail dm(rcAllocPolyMeshDetail());
        if (!dm || !rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm))
            return "the detail mesh";
        if (pm->npolys == 0) return nullptr;
        for (int i = 0; i < pm->npolys; ++i) pm->flags[i] = pm->areas[i] == RC_WALKABLE_AREA ? kWalkable : 0;
        // Voxel tops lie up to a cell above the faces they came from: split the difference.
        const float drop = cfg.ch * 0.5f;
        for (int i = 0; i < dm->nverts; ++i) dm->verts[i * 3 + 1] -= drop;

        dtNavMeshCreateParams p{};
        p.verts = pm->verts;
        p.vertCount = pm->nverts;
        p.polys = pm->polys;
        p.polyAreas = pm->areas;
        p.polyFlags = pm->flags;
        p.polyCount = pm->npolys;
        p.nvp = pm->nvp;
        p.detailMeshes = dm->meshes;
        p.detailVerts = dm->verts;
        p.detailVertsCount = dm->nverts;
        p.detailTris = dm->tris;
        p.detailTriCount = dm->ntris;
        p.walkableHeight = s.agentHeight;
        p.walkableRadius = s.agentRadius;
        p.walkableClimb = s.agentMaxClimb;
        p.tileX = tile.x;
        p.tileY = tile.z;
        rcVcopy(p.bmin, pm->bmin);
        rcVcopy(p.bmax, pm->bmax);
        p.bmin[1] -= drop;
        p.bmax[1] -= drop;
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        if (!dtCreateNavMeshData(&p, &tile.data, &tile.size)) return "the Detour data";
        return nullptr;
    }

    std::string cacheFile(std::uint64_t key) const {
        char name[32];
        std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
        return cacheDir_ + "/" + name;
    }

    // File: FileHeader, then dtNavMeshParams, then each tile as its size and its bytes. The
    // checksum covers everything after the header.
    bool load(std::uint64_t key) {
        const std::string path = cacheFile(key);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return false;
        std::string bytes;
        if (auto err = files::read(path, bytes); !err.empty()) {
            log::warning("navigation: ignoring the cached mesh " + err);
            return false;
        }
        auto reject = [&](const char* why) {
            log::warning("navigation: ignoring the cached mesh " + path + ": " + why);
            return false;
        };
        FileHeader h{};
        if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
        if (bytes.size() < sizeof h || h.magic != kFileMagic || h.version != kFileVersion || h.key != key)
            return reject("not a mesh of this scene");
        if (h.size < sizeof(dtNavMeshParams) || h.size != bytes.size() - sizeof h) return reject("bad size");
        std::vector<unsigned char> body(bytes.begin() + sizeof h, bytes.end());
        Fnv f;
        f.bytes(body.data(), body.size());
        if (f.h != h.checksum) return reject("damaged");

        dtNavMeshParams params;
        std::memcpy(&params, body.data(), sizeof params);
        std::vector<Tile> tiles;
        bool ok = true;
        for (std::size_t at = sizeof params; ok && at < body.size();) {
            std::uint32_t size = 0;
            ok = at + sizeof size <= body.size();
            if (!ok) break;
            std::memcpy(&size, body.data() + at, sizeof size);
            at += sizeof size;
            ok = size > 0 && at + size <= body.size();
            if (!ok) break;
            Tile t;
            t.data = static_cast<unsigned char*>(dtAlloc(int(size), DT_ALLOC_PERM));
            if (!t.data) return false;
            std::memcpy(t.data, body.data() + at, size);
            t.size = int(size);
            tiles.push_back(std::move(t));
            at += size;
        }
        if (!ok || tiles.empty()) {
            for (Tile& t : tiles) dtFree(t.data);
            return reject("damaged");
        }
        if (!adopt(params, tiles)) return reject("Detour refused it");
        return true;
    }

    void save(std::uint64_t key, const dtNavMeshParams& params, const std::vector<Tile>& tiles) {
        std::vector<unsigned char> body(sizeof params);
        std::memcpy(body.data(), &params, sizeof params);
        for (const Tile& t : tiles) {
            const std::uint32_t size = std::uint32_t(t.size);
            const auto* s = reinterpret_cast<const unsigned char*>(&size);
            body.insert(body.end(), s, s + sizeof size);
            body.insert(body.end(), t.data, t.data + t.size);
        }
        Fnv f;
        f.bytes(body.data(), body.size());
        const FileHeader h{kFileMagic, kFileVersion, key, f.h, std::uint32_t(body.size()), 0};
        std::error_code ec;
        std::filesystem::create_directories(cacheDir_, ec);
        std::string file(reinterpret_cast<const char*>(&h), sizeof h);
        file.append(reinterpret_cast<const char*>(body.data()), body.size());
        // A reader never sees half a file, and two runs building at once do not mix theirs.
        if (auto err = files::writeAtomic(cacheFile(key), file); !err.empty())
            log::warning("navigation: could not write the mesh cache " + err);
    }

    // Makes the mesh of these tiles. The mesh owns their data from here on, also when refused
    // (then it is freed); the tiles keep pointers to read while the mesh lives.
    bool adopt(const dtNavMeshParams& params, std::vector<Tile>& tiles) {
        NavMesh mesh(dtAllocNavMesh());
        bool ok = mesh && dtStatusSucceed(mesh->init(&params));
        for (Tile& t : tiles) {
            if (ok && dtStatusSucceed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) continue;
            dtFree(t.data);
            t.data = nullptr;
            ok = false;
        }
        if (!ok) {
            log::error("navigation: Detour refused the mesh");
            return false;
        }
        mesh_ = std::move(mesh);
        return true;
    }

    // The query, and the islands: polygons joined by links, so reachability is one comparison.
    void finish() {
        query_.reset(dtAllocNavMeshQuery());
        query_->init(mesh_.get(), kQueryNodes);
        const dtNavMesh& mesh = *mesh_;
        const int maxTiles = mesh.getMaxTiles();
        tileOffsets_.assign(std::size_t(maxTiles) + 1, 0);
        for (int i = 0; i < maxTiles; ++i) {
            const dtMeshTile* t = mesh.getTile(i);
            tileOffsets_[std::size_t(i) + 1] = tileOffsets_[std::size_t(i)] + (t && t->header ? t->header->polyCount : 0);
        }
        islands_.assign(std::size_t(tileOffsets_.back()), -1);
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        std::vector<dtPolyRef> todo;
        int island = 0;
        for (int i = 0; i < maxTiles; ++i) {
            const dtMeshTile* t = mesh.getTile(i);
            if (!t || !t->header) continue;
            lo = {std::min(lo.x, t->header->bmin[0]), std::min(lo.y, t->header->bmin[1]), std::min(lo.z, t->header->bmin[2])};
            hi = {std::max(hi.x, t->header->bmax[0]), std::max(hi.y, t->header->bmax[1]), std::max(hi.z, t->header->bmax[2])};
            const dtPolyRef base = mesh.getPolyRefBase(t);
            for (int p = 0; p < t->header->polyCount; ++p) {
                const dtPolyRef start = base | dtPolyRef(p);
                if (islands_[index(start)] >= 0) continue;
                islands_[index(start)] = island;
                todo.push_back(start);
                while (!todo.empty()) {
                    const dtPolyRef ref = todo.back();
                    todo.pop_back();
                    const dtMeshTile* rt = nullptr;
                    const dtPoly* poly = nullptr;
                    mesh.getTileAndPolyByRefUnsafe(ref, &rt, &poly);
                    for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = rt->links[l].next) {
                        const dtPolyRef next = rt->links[l].ref;
                        if (next && islands_[index(next)] < 0) {
                            islands_[index(next)] = island;
                            todo.push_back(next);
                        }
                    }
                }
                ++island;
            }
        }
        meshCentre_ = (lo + hi) * 0.5f;
        meshRadius_ = distance(lo, hi) * 0.5f;
    }

    std::size_t index(dtPolyRef ref) const {
        unsigned int salt, tile, poly;
        mesh_->decodePolyId(ref, salt, tile, poly);
        return std::size_t(tileOffsets_[tile]) + poly;
    }
    int islandOf(dtPolyRef ref) const { return ref ? islands_[index(ref)] : -1; }

    // The polygon nearest `p`, searching ever wider until the whole mesh is covered.
    bool nearestPoly(Vec3 p, dtPolyRef& ref, float* pt) const {
        ref = 0;
        if (!query_) return false;
        const float reach = distance(p, meshCentre_) + meshRadius_;
        for (float e = 2;; e *= 2) {
            const float ext[3] = {e, e * 2, e};
            query_->findNearestPoly(raw(p), ext, &filter_, &ref, pt);
            if (ref) return true;
            if (e > reach) return false;
        }
    }

    // Where an agent on `start` goes when sent to `dest`: the nearest point of the mesh if it can
    // be reached, else the nearest point of the part of the mesh the agent is on. Settled here,
    // the crowd never searches a whole island again and again for a way that is not there.
    bool resolve(dtPolyRef start, Vec3 dest, dtPolyRef& ref, float* pos) const {
        const int island = islandOf(start);
        if (nearestPoly(dest, ref, pos) && islandOf(ref) == island) return true;
        const dtNavMesh& mesh = *mesh_;
        float best = std::numeric_limits<float>::max();
        ref = 0;
        for (int i = 0; i < mesh.getMaxTiles(); ++i) {
            const dtMeshTile* t = mesh.getTile(i);
            if (!t || !t->header) continue;
            const dtPolyRef base = mesh.getPolyRefBase(t);
            for (int p = 0; p < t->header->polyCount; ++p) {
                const dtPolyRef r = base | dtPolyRef(p);
                if (islands_[index(r)] != island) continue;
                float c[3];
                if (dtStatusFailed(query_->closestPointOnPoly(r, raw(dest), c, nullptr))) continue;
                const float d = (vec(c) - dest).sqrLength();
                if (d < best) {
                    best = d;
                    ref = r;
                    dtVcopy(pos, c);
                }
            }
        }
        return ref != 0;
    }

    // Length of the path between two points on the mesh (its corners too, if asked); -1 if none.
    float straightPath(dtPolyRef start, const float* from, dtPolyRef end, const float* to, std::vector<Vec3>* corners) const {
        if (!query_ || !start || !end) return -1;
        dtPolyRef path[kMaxPath];
        int n = 0;
        if (dtStatusFailed(query_->findPath(start, end, from, to, &filter_, path, &n, kMaxPath)) || n == 0) return -1;
        float pts[kMaxCorners * 3];
        int m = 0;
        if (dtStatusFailed(query_->findStraightPath(from, to, path, n, pts, nullptr, nullptr, &m, kMaxCorners)))
            return -1;
        float length = 0;
        for (int i = 0; i < m; ++i) {
            if (corners) corners->push_back(vec(pts + i * 3));
            if (i > 0) length += distance(vec(pts + i * 3), vec(pts + (i - 1) * 3));
        }
        return length;
    }

    void makeCrowd(int capacity, float radius) {
        crowd_.reset(dtAllocCrowd());
        if (!crowd_ || !crowd_->init(capacity, radius, mesh_.get())) {
            crowd_.reset();
            log::error("navigation: the crowd could not be made");
            return;
        }
        // Low-cost avoidance: a few dozen vehicles, not a stadium crowd.
        dtObstacleAvoidanceParams av = *crowd_->getObstacleAvoidanceParams(0);
        av.velBias = 0.5f;
        av.adaptiveDivs = 5;
        av.adaptiveRings = 2;
        av.adaptiveDepth = 1;
        crowd_->setObstacleAvoidanceParams(0, &av);
        capacity_ = capacity;
        crowdRadius_ = radius;
        for (Agent& r : agents_) r.crowd = -1;
    }

    // Brings the crowd's view of an agent up to date with the component.
    void sync(Agent& r) {
        if (!crowd_) return;
        NavAgent& a = *r.agent;
        const Vec3 at = a.transform().position();
        if (r.crowd >= 0 && (at - r.written).sqrLength() > kMoved * kMoved) {
            crowd_->removeAgent(r.crowd);
            r.crowd = -1;
        }
        dtCrowdAgentParams params = paramsOf(a);
        if (r.crowd >= 0 && r.moving) approach(r, *crowd_->getAgent(r.crowd), params);
        if (r.crowd < 0) {
            dtPolyRef ref;
            float pt[3];
            if (!nearestPoly(at, ref, pt)) return;
            r.crowd = crowd_->addAgent(pt, &params);
            if (r.crowd < 0) return;
            r.params = params;
            r.fresh = true;
            r.moving = false;
        } else if (!sameParams(params, r.params)) {
            crowd_->updateAgentParameters(r.crowd, &params);
            r.params = params;
        }
        const bool newDestination = a.hasDestination() && (r.fresh || a.destinationVersion() != r.version);
        if (newDestination) {
            r.version = a.destinationVersion();
            const dtPolyRef start = crowd_->getAgent(r.crowd)->corridor.getFirstPoly();
            r.hasTarget = start && resolve(start, a.destination(), r.targetRef, r.targetPos);
            r.arrived = false;
        }
        const bool go = r.hasTarget && !a.isStopped() && !r.arrived;
        if (go && (!r.moving || newDestination)) {
            crowd_->requestMoveTarget(r.crowd, r.targetRef, r.targetPos);
            r.moving = true;
        } else if (!go && (r.moving || r.fresh)) {
            const float still[3] = {0, 0, 0};
            crowd_->requestMoveVelocity(r.crowd, still);
            r.moving = false;
        }
        r.fresh = false;
    }

    Vec3 onGround(Vec3 p) const {
        float h;
        if (surface_.height(p, settings_.agentHeight * 0.5f, h)) p.y = h;
        return p;
    }

    // The way left along the crowd's corners, when the last of them is the target.
    static bool wayLeft(const dtCrowdAgent& ag, float& left) {
        if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return false;
        if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
        left = distance(vec(ag.npos), vec(ag.cornerVerts));
        for (int i = 1; i < ag.ncorners; ++i) left += distance(vec(ag.cornerVerts + i * 3), vec(ag.cornerVerts + (i - 1) * 3));
        return true;
    }

    static float stopAt(const NavAgent& a) { return std::max(a.stoppingDistance, kArrived); }

    // The last stretch: braking at its acceleration so it halts at its stopping distance, and
    // driving straight in, since avoidance would keep it a radius off a target at an edge.
    static void approach(const Agent& r, const dtCrowdAgent& ag, dtCrowdAgentParams& p) {
        float left;
        if (!wayLeft(ag, left)) return;
        const float room = std::max(left - stopAt(*r.agent), 0.0f);
        p.maxSpeed = std::min(p.maxSpeed, std::sqrt(2 * p.maxAcceleration * room));
        if (left < p.radius * 4) p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    }

    // The agent's own stopping distance: it brakes there and stands, until pushed away.
    void checkArrival(Agent& r, const dtCrowdAgent& ag) {
        if (!r.hasTarget || r.agent->isStopped()) return;
        if (r.arrived) {
            if (distance(vec(ag.npos), vec(r.targetPos)) > stopAt(*r.agent) + kRearm) r.arrived = false;
            return;
        }
        float left;
        if (wayLeft(ag, left) && left <= stopAt(*r.agent) + 1e-3f) r.arrived = true;
    }

    NavMeshSettings settings_;
    std::string cacheDir_;
    int threads_ = 1;
    NavMesh mesh_;
    NavQuery query_;
    Crowd crowd_;
    dtQueryFilter filter_;
    std::vector<int> islands_;     // by polygon, see index()
    std::vector<int> tileOffsets_; // of each tile's first polygon in islands_
    SurfaceGrid surface_;
    Vec3 meshCentre_;
    float meshRadius_ = 0;
    int capacity_ = 0;
    float crowdRadius_ = 0;
    std::vector<Agent> agents_;
};

} // namespace

std::unique_ptr<NavigationWorld> makeRecastNavigation(RecastNavigationOptions options) {
    return std::make_unique<RecastNavigation>(std::move(options));
}

} // namespace engine
