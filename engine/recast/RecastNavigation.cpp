#include "engine/recast/RecastNavigation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourStatus.h>
#include <recastnavigation/Recast.h>

#include "engine/Log.h"
#include "engine/NavAgent.h"
#include "engine/Transform.h"

static_assert(sizeof(engine::Vec3) == 3 * sizeof(float), "vertices are handed to Recast as packed floats");

namespace engine {
namespace {

constexpr std::uint32_t kFileMagic = 0x56414e53; // "SNAV"
constexpr std::uint32_t kFileVersion = 1;
constexpr unsigned short kWalkable = 1; // Detour's default filter skips polygons with no flags
constexpr int kQueryNodes = 8192;
constexpr int kMaxPath = 1024;
constexpr int kMaxCorners = 256;
constexpr float kArrived = 0.05f;  // what "at the destination" means with no stopping distance
constexpr float kRearm = 0.25f;    // pushed this far past its stopping distance, an agent moves again
constexpr float kMoved = 1e-3f;    // an object moved by hand farther than this is placed again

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
           a.maxSpeed == b.maxSpeed;
}

class RecastNavigation final : public NavigationWorld {
public:
    explicit RecastNavigation(RecastNavigationOptions o) : settings_(o.mesh) {
        if (o.cache) cacheDir_ = o.cacheDir.empty() ? defaultNavMeshCacheDir() : o.cacheDir;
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
        // A large ground gets larger cells, so its build time and memory stay bounded.
        const float extent = std::max(hi.x - lo.x, hi.z - lo.z);
        const float cs = std::max(settings_.cellSize, extent / float(settings_.maxCellsPerSide));
        const std::uint64_t key = keyOf(g, cs);
        report.key = key;
        report.cellSize = cs;

        bool fromCache = false;
        if (!cacheDir_.empty()) fromCache = load(key);
        if (!fromCache) {
            unsigned char* data = nullptr;
            int size = 0;
            if (!buildData(g, cs, lo, hi, data, size)) return;
            if (!cacheDir_.empty()) save(key, data, size);
            if (!adopt(data, size)) {
                log::error("navigation: the built mesh could not be used");
                return;
            }
        }
        finish();
        report.hasMesh = true;
        report.fromCache = fromCache;
        report.polygons = polygonCount();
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

        for (Agent& r : agents_) sync(r);
        if (dt > 0) crowd_->update(dt, nullptr);
        for (Agent& r : agents_) {
            if (r.crowd < 0) continue;
            const dtCrowdAgent* ag = crowd_->getAgent(r.crowd);
            r.agent->applyMotion(vec(ag->npos), vec(ag->vel), dt);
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
        f.add(cs);
        f.add(settings_.cellHeight);
        f.add(settings_.agentHeight);
        f.add(settings_.agentRadius);
        f.add(settings_.agentMaxClimb);
        f.add(settings_.agentMaxSlope);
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

    bool buildData(const NavGeometry& g, float cs, Vec3 lo, Vec3 hi, unsigned char*& data, int& size) {
        const NavMeshSettings& s = settings_;
        rcContext ctx(false);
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
        cfg.detailSampleDist = cfg.cs * 6;
        cfg.detailSampleMaxError = cfg.ch;
        // Room above the highest face, so a top surface has its clearance.
        const float b0[3] = {lo.x, lo.y - 1, lo.z}, b1[3] = {hi.x, hi.y + s.agentHeight + 1, hi.z};
        rcVcopy(cfg.bmin, b0);
        rcVcopy(cfg.bmax, b1);
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

        auto fail = [](const char* what) {
            log::error(std::string("navigation: building the mesh failed at ") + what);
            return false;
        };
        const float* verts = raw(g.vertices[0]);
        const int nv = int(g.vertices.size()), nt = int(g.triangles.size() / 3);
        Heightfield hf(rcAllocHeightfield());
        if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            return fail("the heightfield");
        std::vector<unsigned char> areas(std::size_t(nt), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, g.triangles.data(), nt, areas.data());
        if (!rcRasterizeTriangles(&ctx, verts, nv, g.triangles.data(), areas.data(), nt, *hf, cfg.walkableClimb))
            return fail("rasterising");
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

        CompactHeightfield chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
            return fail("the compact heightfield");
        hf.reset();
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("the erosion");
        // After the erosion: marked before it, what lies under an obstacle would stay walkable.
        for (const auto& ob : g.obstacles) {
            const std::vector<float> outline = grownOutline(ob, s.agentRadius);
            rcMarkConvexPolyArea(&ctx, outline.data(), int(outline.size() / 3), ob.minY - s.agentMaxClimb, ob.maxY,
                                 RC_NULL_AREA, *chf);
        }
        if (!rcBuildDistanceField(&ctx, *chf)) return fail("the distance field");
        if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("the regions");

        ContourSet cset(rcAllocContourSet());
        if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
            return fail("the contours");
        PolyMesh pm(rcAllocPolyMesh());
        if (!pm || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm)) return fail("the polygons");
        PolyMeshDetail dm(rcAllocPolyMeshDetail());
        if (!dm || !rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm))
            return fail("the detail mesh");
        if (pm->npolys == 0) {
            log::info("navigation: nothing in the scene can be walked on");
            return false;
        }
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
        rcVcopy(p.bmin, pm->bmin);
        rcVcopy(p.bmax, pm->bmax);
        p.bmin[1] -= drop;
        p.bmax[1] -= drop;
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        if (!dtCreateNavMeshData(&p, &data, &size)) return fail("the Detour data");
        return true;
    }

    std::string cacheFile(std::uint64_t key) const {
        char name[32];
        std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
        return cacheDir_ + "/" + name;
    }

    bool load(std::uint64_t key) {
        const std::string path = cacheFile(key);
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        FileHeader h{};
        in.read(reinterpret_cast<char*>(&h), sizeof h);
        auto reject = [&](const char* why) {
            log::warning("navigation: ignoring the cached mesh " + path + ": " + why);
            return false;
        };
        if (!in || h.magic != kFileMagic || h.version != kFileVersion || h.key != key) return reject("not a mesh of this scene");
        if (h.size == 0 || h.size > (1u << 30)) return reject("bad size");
        auto* data = static_cast<unsigned char*>(dtAlloc(int(h.size), DT_ALLOC_PERM));
        if (!data) return false;
        in.read(reinterpret_cast<char*>(data), std::streamsize(h.size));
        Fnv f;
        f.bytes(data, h.size);
        if (!in || f.h != h.checksum) {
            dtFree(data);
            return reject("damaged");
        }
        if (!adopt(data, int(h.size))) return reject("Detour refused it");
        return true;
    }

    void save(std::uint64_t key, const unsigned char* data, int size) {
        std::error_code ec;
        std::filesystem::create_directories(cacheDir_, ec);
        const std::string path = cacheFile(key), tmp = path + ".tmp";
        Fnv f;
        f.bytes(data, std::size_t(size));
        const FileHeader h{kFileMagic, kFileVersion, key, f.h, std::uint32_t(size), 0};
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(&h), sizeof h);
            out.write(reinterpret_cast<const char*>(data), size);
            if (!out) {
                log::warning("navigation: could not write the mesh cache " + tmp);
                std::filesystem::remove(tmp, ec);
                return;
            }
        }
        // A reader never sees half a file.
        std::filesystem::rename(tmp, path, ec);
        if (ec) {
            log::warning("navigation: could not write the mesh cache " + path + ": " + ec.message());
            std::filesystem::remove(tmp, ec);
        }
    }

    // Takes Detour data (dtAlloc'd) as the mesh; frees it when refused.
    bool adopt(unsigned char* data, int size) {
        NavMesh mesh(dtAllocNavMesh());
        if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
            dtFree(data);
            return false;
        }
        mesh_ = std::move(mesh);
        return true;
    }

    const dtMeshTile* tile() const {
        for (int i = 0; i < mesh_->getMaxTiles(); ++i)
            if (const dtMeshTile* t = static_cast<const dtNavMesh&>(*mesh_).getTile(i); t && t->header) return t;
        return nullptr;
    }
    int polygonCount() const {
        const dtMeshTile* t = tile();
        return t ? t->header->polyCount : 0;
    }

    // The query, and the islands: polygons joined by links, so reachability is one comparison.
    void finish() {
        query_.reset(dtAllocNavMeshQuery());
        query_->init(mesh_.get(), kQueryNodes);
        const dtMeshTile* t = tile();
        const int n = t ? t->header->polyCount : 0;
        base_ = t ? mesh_->getPolyRefBase(t) : 0;
        islands_.assign(std::size_t(n), -1);
        std::vector<int> todo;
        int island = 0;
        for (int i = 0; i < n; ++i) {
            if (islands_[std::size_t(i)] >= 0) continue;
            islands_[std::size_t(i)] = island;
            todo.push_back(i);
            while (!todo.empty()) {
                const int p = todo.back();
                todo.pop_back();
                for (unsigned int l = t->polys[p].firstLink; l != DT_NULL_LINK; l = t->links[l].next) {
                    const dtPolyRef ref = t->links[l].ref;
                    if (!ref) continue;
                    const int q = int(mesh_->decodePolyIdPoly(ref));
                    if (q < n && islands_[std::size_t(q)] < 0) {
                        islands_[std::size_t(q)] = island;
                        todo.push_back(q);
                    }
                }
            }
            ++island;
        }
        const float* b0 = t ? t->header->bmin : nullptr;
        const float* b1 = t ? t->header->bmax : nullptr;
        meshCentre_ = t ? (vec(b0) + vec(b1)) * 0.5f : Vec3{};
        meshRadius_ = t ? distance(vec(b0), vec(b1)) * 0.5f : 0;
    }

    int islandOf(dtPolyRef ref) const {
        const unsigned int i = mesh_->decodePolyIdPoly(ref);
        return i < islands_.size() ? islands_[i] : -1;
    }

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
    // be reached, else the nearest point of the part of the mesh the agent is on.
    bool resolve(dtPolyRef start, Vec3 dest, dtPolyRef& ref, float* pos) const {
        const int island = islandOf(start);
        if (nearestPoly(dest, ref, pos) && islandOf(ref) == island) return true;
        const dtMeshTile* t = tile();
        float best = std::numeric_limits<float>::max();
        ref = 0;
        for (int i = 0; t && i < t->header->polyCount; ++i) {
            if (islands_[std::size_t(i)] != island) continue;
            const dtPolyRef r = base_ | dtPolyRef(i);
            float c[3];
            if (dtStatusFailed(query_->closestPointOnPoly(r, raw(dest), c, nullptr))) continue;
            const float d = (vec(c) - dest).sqrLength();
            if (d < best) {
                best = d;
                ref = r;
                dtVcopy(pos, c);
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
        const dtCrowdAgentParams params = paramsOf(a);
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

    // The agent's own stopping distance: it brakes there and stands, until pushed away.
    void checkArrival(Agent& r, const dtCrowdAgent& ag) {
        if (!r.hasTarget || r.agent->isStopped()) return;
        const float stopAt = std::max(r.agent->stoppingDistance, kArrived);
        if (r.arrived) {
            if (distance(vec(ag.npos), vec(r.targetPos)) > stopAt + kRearm) r.arrived = false;
            return;
        }
        if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return;
        if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return;
        float left = distance(vec(ag.npos), vec(ag.cornerVerts));
        for (int i = 1; i < ag.ncorners; ++i) left += distance(vec(ag.cornerVerts + i * 3), vec(ag.cornerVerts + (i - 1) * 3));
        if (left <= stopAt) r.arrived = true;
    }

    NavMeshSettings settings_;
    std::string cacheDir_;
    NavMesh mesh_;
    NavQuery query_;
    Crowd crowd_;
    dtQueryFilter filter_;
    dtPolyRef base_ = 0;
    std::vector<int> islands_;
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

std::string defaultNavMeshCacheDir() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/salvo/navmesh";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/salvo/navmesh";
    return {};
}

} // namespace engine
