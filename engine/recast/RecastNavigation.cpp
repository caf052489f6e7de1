// The mesh: its build from the scene's geometry, the islands, and the queries on it.
#include "engine/core/DeterministicMath.h"
#include "engine/recast/RecastWorld.h"

#include "engine/core/Log.h"

namespace engine {
namespace recast {

RecastWorld::RecastWorld(RecastNavigationOptions o) : settings_(o.mesh) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    threads_ = 1; // a page not served for threads has only its own
#else
    threads_ =
        o.buildThreads > 0 ? o.buildThreads : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
#endif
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

bool RecastWorld::samplePosition(Vec3 p, float maxDistance, Vec3& out) const {
    if (!query_) return false;
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float pt[3];
    query_->findNearestPoly(raw(p), ext, &filter_, &ref, pt);
    // The search box reaches farther at its corners than maxDistance. With a limit of 2, a point
    // off by 1.5 on all three axes is inside the box but about 2.6 away, so it is refused here.
    // `out` is written only on success.
    if (!ref || distance(vec(pt), p) > maxDistance) return false;
    out = vec(pt);
    return true;
}

bool RecastWorld::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    dtPolyRef start = 0, end = 0;
    float startPos[3], endPos[3];
    if (!nearestPoly(from, start, startPos)) return false;
    // An unreachable destination still gives a path, to the closest point on the island of `from`.
    // If resolve() finds nothing it leaves `end` at 0, which straightPath() answers with -1.
    resolve(start, to, end, endPos);
    return straightPath(start, startPos, end, endPos, &corners) >= 0;
}

void RecastWorld::build(const NavGeometry& g, NavBuildReport& report) {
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
    surface_.build(g, engine::dmath::cos(settings_.agentMaxSlope * kDegToRad) - 1e-3f);
    report.hasMesh = true;
    report.fromCache = fromCache;
    report.polygons = int(islands_.size());
    report.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log::info(std::string("navigation mesh ") + (fromCache ? "loaded" : "built") + " in " +
              std::to_string(int(std::lround(report.milliseconds))) +
              " ms: " + std::to_string(report.polygons) + " polygons");
}

void RecastWorld::finish() {
    query_.reset(dtAllocNavMeshQuery());
    query_->init(mesh_.get(), kQueryNodes);
    const dtNavMesh& mesh = *mesh_;
    const int maxTiles = mesh.getMaxTiles();
    tileOffsets_.assign(std::size_t(maxTiles) + 1, 0);
    for (int i = 0; i < maxTiles; ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        tileOffsets_[std::size_t(i) + 1] =
            tileOffsets_[std::size_t(i)] + (t && t->header ? t->header->polyCount : 0);
    }
    islands_.assign(std::size_t(tileOffsets_.back()), -1);
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    std::vector<dtPolyRef> todo;
    int island = 0;
    for (int i = 0; i < maxTiles; ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (!t || !t->header) continue;
        lo = {std::min(lo.x, t->header->bmin[0]), std::min(lo.y, t->header->bmin[1]),
              std::min(lo.z, t->header->bmin[2])};
        hi = {std::max(hi.x, t->header->bmax[0]), std::max(hi.y, t->header->bmax[1]),
              std::max(hi.z, t->header->bmax[2])};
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

std::size_t RecastWorld::index(dtPolyRef ref) const {
    unsigned int salt, tile, poly;
    mesh_->decodePolyId(ref, salt, tile, poly);
    return std::size_t(tileOffsets_[tile]) + poly;
}

bool RecastWorld::nearestPoly(Vec3 p, dtPolyRef& ref, float* pt) const {
    ref = 0;
    if (!query_) return false;
    // No point of the mesh is farther from `p` than this. At 30 from the centre of a mesh of
    // radius 10, the reach is 40, so the half extent goes 2, 4, 8, 16, 32, 64 and the search gives
    // up after 64.
    const float reach = distance(p, meshCentre_) + meshRadius_;
    for (float e = 2;; e *= 2) {
        const float ext[3] = {e, e * 2, e};
        query_->findNearestPoly(raw(p), ext, &filter_, &ref, pt);
        if (ref) return true;
        if (e > reach) return false;
    }
}

bool RecastWorld::resolve(dtPolyRef start, Vec3 dest, dtPolyRef& ref, float* pos) const {
    const int island = islandOf(start);
    if (nearestPoly(dest, ref, pos) && islandOf(ref) == island) return true;
    const dtNavMesh& mesh = *mesh_;
    float best = std::numeric_limits<float>::max();
    // nearestPoly() may have left a polygon of another island here. The scan below visits the
    // polygons of all tiles, so its cost grows with the whole mesh; it runs only when the quick
    // answer is out of reach.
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

float RecastWorld::straightPath(dtPolyRef start, const float* from, dtPolyRef end, const float* to,
                                std::vector<Vec3>* corners) const {
    if (!query_ || !start || !end) return -1;
    dtPolyRef path[kMaxPath];
    int n = 0;
    if (dtStatusFailed(query_->findPath(start, end, from, to, &filter_, path, &n, kMaxPath)) || n == 0)
        return -1;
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

} // namespace recast

std::unique_ptr<NavigationWorld> makeRecastNavigation(RecastNavigationOptions options) {
    return std::make_unique<recast::RecastWorld>(std::move(options));
}

} // namespace engine
