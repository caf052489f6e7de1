#pragma once
// The navigation world on Recast (the mesh) and Detour with DetourCrowd (paths, steering,
// agents). One class over three sources by concern: RecastNavigation.cpp builds the mesh and
// answers queries on it, RecastTiles.cpp cuts the ground into tiles, builds them and keeps
// built meshes on disk, RecastCrowd.cpp steers the agents. The backend's own header: nothing
// outside engine/recast includes it.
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
#include <fstream>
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

#include "engine/core/Math.h"
#include "engine/navigation/NavAgent.h"
#include "engine/navigation/Navigation.h"
#include "engine/recast/RecastNavigation.h"
#include "engine/recast/SurfaceGrid.h"

static_assert(sizeof(engine::Vec3) == 3 * sizeof(float), "vertices are handed to Recast as packed floats");

namespace engine::recast {

constexpr std::uint32_t kFileMagic = 0x56414e53; // "SNAV"
constexpr std::uint32_t kFileVersion = 2;        // part of every key: change it when the build changes
constexpr unsigned short kWalkable = 1;          // Detour's default filter skips polygons with no flags
constexpr int kQueryNodes = 8192;
constexpr int kMaxPath = 1024;
constexpr int kMaxCorners = 256;
constexpr float kArrived = 0.05f; // what "at the destination" means with no stopping distance
constexpr float kRearm = 0.25f;   // pushed this far past its stopping distance, an agent moves again
constexpr float kMoved = 1e-3f;   // an object moved by hand farther than this is placed again
// Cells along a side of a tile. Small: making polygons costs far more than linearly in a tile's
// contour lengths (128 took four times as long as 48 on a hilly mission ground).
constexpr int kTileCells = 48;

struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T> void add(const T& v) { bytes(&v, sizeof v); }
};

struct FileHeader {
    std::uint32_t magic, version;
    std::uint64_t key;
    std::uint64_t checksum;
    std::uint32_t size, reserved;
};

template <class T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)> using Owned = std::unique_ptr<T, Freer<T, Free>>;

using Heightfield = Owned<rcHeightfield, rcFreeHeightField>;
using CompactHeightfield = Owned<rcCompactHeightfield, rcFreeCompactHeightfield>;
using ContourSet = Owned<rcContourSet, rcFreeContourSet>;
using PolyMesh = Owned<rcPolyMesh, rcFreePolyMesh>;
using PolyMeshDetail = Owned<rcPolyMeshDetail, rcFreePolyMeshDetail>;
using NavMesh = Owned<dtNavMesh, dtFreeNavMesh>;
using NavQuery = Owned<dtNavMeshQuery, dtFreeNavMeshQuery>;
using Crowd = Owned<dtCrowd, dtFreeCrowd>;

inline const float* raw(const Vec3& v) {
    return &v.x;
}
inline Vec3 vec(const float* p) {
    return {p[0], p[1], p[2]};
}

class RecastWorld final : public NavigationWorld {
public:
    explicit RecastWorld(RecastNavigationOptions o);
    bool samplePosition(Vec3 p, float maxDistance, Vec3& out) const override;
    bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const override;
    void addAgent(NavAgent& a) override;
    void removeAgent(NavAgent& a) override;
    float remainingDistance(const NavAgent& a) const override;
    bool hasPath(const NavAgent& a) const override;

protected:
    void build(const NavGeometry& g, NavBuildReport& report) override;
    void step(float dt) override;

private:
    struct Agent {
        NavAgent* agent;
        int crowd = -1;
        std::uint32_t version = 0;
        bool fresh = false; // just placed: its request is made again
        bool hasTarget = false;
        bool moving = false; // the crowd has its target (else it is braking or standing)
        bool arrived = false;
        dtPolyRef targetRef = 0;
        float targetPos[3] = {0, 0, 0};
        Vec3 written;
        dtCrowdAgentParams params{};
    };
    const Agent* find(const NavAgent& a) const;
    std::uint64_t keyOf(const NavGeometry& g, float cs) const;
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
    rcConfig baseConfig(float cs) const;
    bool buildTiles(const NavGeometry& g, float cs, Vec3 lo, Vec3 hi, dtNavMeshParams& params,
                    std::vector<Tile>& tiles);
    // Returns what failed, or null; a tile with nothing to walk on gets no data.
    // `keepMin`..`keepMax` is the mesh's whole extent: cells past it are left out.
    const char* buildTile(rcContext& ctx, const rcConfig& cfg, const NavGeometry& g, const float* keepMin,
                          const float* keepMax, Tile& tile) const;
    std::string cacheFile(std::uint64_t key) const;
    // File: FileHeader, then dtNavMeshParams, then each tile as its size and its bytes. The
    // checksum covers everything after the header.
    bool load(std::uint64_t key);
    void save(std::uint64_t key, const dtNavMeshParams& params, const std::vector<Tile>& tiles);
    // Makes the mesh of these tiles. The mesh owns their data from here on, also when refused
    // (then it is freed); the tiles keep pointers to read while the mesh lives.
    bool adopt(const dtNavMeshParams& params, std::vector<Tile>& tiles);
    // The query, and the islands: polygons joined by links, so reachability is one comparison.
    void finish();
    std::size_t index(dtPolyRef ref) const;
    int islandOf(dtPolyRef ref) const { return ref ? islands_[index(ref)] : -1; }
    // The polygon nearest `p`, searching ever wider until the whole mesh is covered.
    bool nearestPoly(Vec3 p, dtPolyRef& ref, float* pt) const;
    // Where an agent on `start` goes when sent to `dest`: the nearest point of the mesh if it can
    // be reached, else the nearest point of the part of the mesh the agent is on. Settled here,
    // the crowd never searches a whole island again and again for a way that is not there.
    bool resolve(dtPolyRef start, Vec3 dest, dtPolyRef& ref, float* pos) const;
    // Length of the path between two points on the mesh (its corners too, if asked); -1 if none.
    float straightPath(dtPolyRef start, const float* from, dtPolyRef end, const float* to,
                       std::vector<Vec3>* corners) const;
    void makeCrowd(int capacity, float radius);
    // Brings the crowd's view of an agent up to date with the component.
    void sync(Agent& r);
    Vec3 onGround(Vec3 p) const;
    // The way left along the crowd's corners, when the last of them is the target.
    static bool wayLeft(const dtCrowdAgent& ag, float& left);
    static float stopAt(const NavAgent& a) { return std::max(a.stoppingDistance, kArrived); }
    // The last stretch: braking at its acceleration so it halts at its stopping distance, and
    // driving straight in, since avoidance would keep it a radius off a target at an edge.
    static void approach(const Agent& r, const dtCrowdAgent& ag, dtCrowdAgentParams& p);
    // The agent's own stopping distance: it brakes there and stands, until pushed away.
    void checkArrival(Agent& r, const dtCrowdAgent& ag);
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

} // namespace engine::recast
