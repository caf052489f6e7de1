// Tiles: the ground cut into squares built side by side on threads, and built meshes kept on
// disk under a hash of their geometry and settings.
#include "engine/recast/RecastWorld.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine::recast {
namespace {

// Signed area in the ground plane, of (x, y, z) triples.
float planArea(const float* v, int n) {
    // Starting `j` at the last vertex counts the closing edge. The unit square (0,0), (1,0),
    // (1,1), (0,1) in x and z gives +1, and -1 when wound the other way, so callers compare
    // absolute values.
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
        for (int i = n - 1; i >= 0; --i)
            rev.insert(rev.end(), {in[std::size_t(i) * 3], 0.0f, in[std::size_t(i) * 3 + 2]});
        m = rcOffsetPoly(rev.data(), n, by, out.data(), maxOut);
    }
    if (m < 3) return in;
    out.resize(std::size_t(m) * 3);
    return out;
}

} // namespace

std::uint64_t RecastWorld::keyOf(const NavGeometry& g, float cs) const {
    // Whatever changes the mesh must enter this hash, or load() would return a stale one. The
    // constants in baseConfig() and the steps of buildTile() are not hashed, so a change there
    // needs a new kFileVersion. maxCellsPerSide is left out because it acts only through `cs`.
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
    // Unbounded builds ignore the bounds, so their values must not alter the key.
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

rcConfig RecastWorld::baseConfig(float cs) const {
    const NavMeshSettings& s = settings_;
    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounded against the agent: height and radius up, climb down. With cells 0.3 high and 0.2
    // wide, a height of 2 becomes 7 cells, a climb of 0.4 becomes 1 and a radius of 0.5 becomes 3.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    // The limit is 12 world units turned into cells: 48 cells at a cell size of 0.25.
    cfg.maxEdgeLen = int(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    // Coarse heights do: agents stand on the faces themselves (SurfaceGrid).
    cfg.detailSampleDist = cfg.cs * 10;
    cfg.detailSampleMaxError = cfg.ch * 3;
    cfg.tileSize = kTileCells;
    // The border lets a tile see its neighbours' ground, so the erosion does not treat the tile's
    // own edge as a wall. A radius of 3 cells gives a border of 6 and a field of 48 + 12 = 60
    // cells per side.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
    return cfg;
}

bool RecastWorld::buildTiles(const NavGeometry& g, float cs, Vec3 lo, Vec3 hi, dtNavMeshParams& params,
                             std::vector<Tile>& tiles) {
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
        rcMarkWalkableTriangles(&ctx, base.walkableSlopeAngle, raw(g.vertices[0]), nv, g.triangles.data(), nt,
                                areas.data());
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
        if (x1 + pad < b0[0] || z1 + pad < b0[2] || x0 - pad > b1[0] || z0 - pad > b1[2])
            return; // out of bounds
        const int tx0 = std::clamp(int(std::floor((x0 - pad - b0[0]) / tileSide)), 0, tw - 1);
        const int tx1 = std::clamp(int(std::floor((x1 + pad - b0[0]) / tileSide)), 0, tw - 1);
        const int tz0 = std::clamp(int(std::floor((z0 - pad - b0[2]) / tileSide)), 0, th - 1);
        const int tz1 = std::clamp(int(std::floor((z1 + pad - b0[2]) / tileSide)), 0, th - 1);
        for (int z = tz0; z <= tz1; ++z)
            for (int x = tx0; x <= tx1; ++x) add(tiles[std::size_t(z * tw + x)]);
    };
    for (int t = 0; t < nt; ++t) {
        const int* i = &g.triangles[std::size_t(t) * 3];
        const Vec3 &a = g.vertices[std::size_t(i[0])], &b = g.vertices[std::size_t(i[1])],
                   &c = g.vertices[std::size_t(i[2])];
        spread(std::min({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}), std::max({a.x, b.x, c.x}),
               std::max({a.z, b.z, c.z}), [&](Tile& tile) {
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

const char* RecastWorld::buildTile(rcContext& ctx, const rcConfig& cfg, const NavGeometry& g,
                                   const float* keepMin, const float* keepMax, Tile& tile) const {
    const NavMeshSettings& s = settings_;
    Heightfield hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return "the heightfield";
    if (!rcRasterizeTriangles(&ctx, raw(g.vertices[0]), int(g.vertices.size()), tile.triangles.data(),
                              tile.areas.data(), int(tile.areas.size()), *hf, cfg.walkableClimb))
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
            if (box[0][0] < cfg.bmax[0] && box[1][0] > cfg.bmin[0] && box[0][2] < cfg.bmax[2] &&
                box[1][2] > cfg.bmin[2])
                rcMarkBoxArea(&ctx, box[0], box[1], RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return "the erosion";
    // After the erosion: marked before it, what lies under an obstacle would stay walkable.
    for (int o : tile.obstacles) {
        const auto& ob = g.obstacles[std::size_t(o)];
        const std::vector<float> outline = grownOutline(ob, s.agentRadius);
        rcMarkConvexPolyArea(&ctx, outline.data(), int(outline.size() / 3), ob.minY - s.agentMaxClimb,
                             ob.maxY, RC_NULL_AREA, *chf);
    }
    // Layers: the quickest partition that still makes sound polygons in small tiles.
    if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) return "the regions";

    ContourSet cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return "the contours";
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

std::string RecastWorld::cacheFile(std::uint64_t key) const {
    char name[32];
    // The key is padded to 16 hex digits, so the name has 24 characters and fits the buffer.
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return cacheDir_ + "/" + name;
}

bool RecastWorld::load(std::uint64_t key) {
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
    // The key is compared as well as the file name, so a renamed file is refused.
    if (bytes.size() < sizeof h || h.magic != kFileMagic || h.version != kFileVersion || h.key != key)
        return reject("not a mesh of this scene");
    // The size must match exactly, which catches both cut-off and extended files, and must cover
    // the params copied out below.
    if (h.size < sizeof(dtNavMeshParams) || h.size != bytes.size() - sizeof h) return reject("damaged");
    std::vector<unsigned char> body(bytes.begin() + sizeof h, bytes.end());
    Fnv f;
    f.bytes(body.data(), body.size());
    if (f.h != h.checksum) return reject("damaged");

    dtNavMeshParams params;
    std::memcpy(&params, body.data(), sizeof params);
    std::vector<Tile> tiles;
    bool ok = true;
    // Walks the records save() wrote. A tile of 100 bytes moves `at` by 4 for its size and 100 for
    // its data; a size of 0 or one running past the end stops the walk.
    for (std::size_t at = sizeof params; ok && at < body.size();) {
        std::uint32_t size = 0;
        ok = at + sizeof size <= body.size();
        if (!ok) break;
        std::memcpy(&size, body.data() + at, sizeof size);
        at += sizeof size;
        ok = size > 0 && at + size <= body.size();
        if (!ok) break;
        Tile t;
        // Must come from dtAlloc, because the mesh releases it with dtFree.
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
    // On refusal adopt() has already dealt with the tile data, so nothing is freed here.
    if (!adopt(params, tiles)) return reject("Detour refused it");
    return true;
}

void RecastWorld::save(std::uint64_t key, const dtNavMeshParams& params, const std::vector<Tile>& tiles) {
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
    // The checksum covers the body alone, so it can be stored in the header that precedes it.
    const FileHeader h{kFileMagic, kFileVersion, key, f.h, std::uint32_t(body.size()), 0};
    std::error_code ec;
    std::filesystem::create_directories(cacheDir_, ec);
    std::string file(reinterpret_cast<const char*>(&h), sizeof h);
    file.append(reinterpret_cast<const char*>(body.data()), body.size());
    // A reader never sees half a file, and two runs building at once do not mix theirs.
    if (auto err = files::writeAtomic(cacheFile(key), file); !err.empty())
        log::warning("navigation: could not write the mesh cache " + err);
}

bool RecastWorld::adopt(const dtNavMeshParams& params, std::vector<Tile>& tiles) {
    NavMesh mesh(dtAllocNavMesh());
    bool ok = mesh && dtStatusSucceed(mesh->init(&params));
    for (Tile& t : tiles) {
        // The loop goes on after a failure so the remaining data is freed too. If the third of
        // five tiles is refused, the last three are freed here and the first two go with the local
        // mesh. mesh_ is replaced only when all were accepted.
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

} // namespace engine::recast
