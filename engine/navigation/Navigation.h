#pragma once
// Navigation as the engine sees it: a walkable mesh made from a scene's static geometry, and
// the agents (NavAgent) that move over it.
//
// The mesh is made when a scene with agents loads (prepare), so its first frame does not pay
// for it; else by the first agent frame tick after a scene change (another scene, or the
// objects that gave the geometry are gone). rebuild() does it at once, for scenes built in code.
//
// Without a backend (headless tests of logic) there is no mesh: the ground is wherever an
// agent stands, and agents move straight at their speed, in the horizontal plane, to their
// destination.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class World;
class Clock;
class NavAgent;

// How the walkable mesh is made. Lengths in world units, the slope in degrees.
struct NavMeshSettings {
    float cellSize = 0.4f; // horizontal voxel; grown when the ground is larger than maxCellsPerSide cells
    float cellHeight = 0.1f;
    float agentHeight = 2.0f;   // the lowest clearance walked under
    float agentRadius = 0.8f;   // clearance kept from walls, ledges and obstacles
    float agentMaxClimb = 0.6f; // highest step walked up
    float agentMaxSlope = 40.0f;
    int maxCellsPerSide = 1024;
};

// The walkable static geometry of a scene, in world space.
struct NavGeometry {
    struct Obstacle {
        std::vector<Vec3> outline; // convex footprint seen from above (y unused)
        float minY = 0, maxY = 0;
    };
    std::vector<Vec3> vertices;
    // Three vertex indices a face; a face whose (b - a) x (c - a) points up enough can be walked on.
    std::vector<int> triangles;
    // Volumes no agent may enter, whatever lies in them.
    std::vector<Obstacle> obstacles;
    // The mesh covers only this box (in x and z) when `bounded`: see NavBounds.
    bool bounded = false;
    Vec3 boundsMin, boundsMax;

    bool empty() const { return triangles.empty(); }
    // From the active objects of a world: enabled, solid colliders with no body (terrains, boxes,
    // meshes), terrain renderers with no terrain collider of their own, NavObstacle volumes and
    // NavBounds boxes.
    // `sources` receives the objects that gave something.
    static NavGeometry collect(const World& world, std::vector<ObjectRef>* sources = nullptr);
};

struct NavBuildReport {
    bool hasMesh = false;
    bool fromCache = false; // loaded, not built
    std::uint64_t key = 0;  // of the geometry and the settings
    int polygons = 0;
    float cellSize = 0;      // as used
    double milliseconds = 0; // building or loading
    int builds = 0;          // meshes made or loaded so far
};

class NavigationWorld {
public:
    NavigationWorld();
    virtual ~NavigationWorld() = default;
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    // Makes the mesh from the world's geometry now; agents already there are placed again.
    void rebuild(World& world);
    // Makes the mesh now if the scene has changed and has an agent to use it. A scene load
    // calls it, so the mesh is ready before the scene's first frame instead of built in it.
    void prepare(World& world);
    // Steps every agent by the frame's game time. Agents call it from their frame ticks; only
    // the first call of a frame does anything, after rebuilding if the scene has changed.
    void tick(World& world, const Clock& clock);
    const NavBuildReport& lastBuild() const { return report_; }

    // The nearest point of the mesh to `p` no farther than `maxDistance`; false if there is none.
    virtual bool samplePosition(Vec3 p, float maxDistance, Vec3& out) const = 0;
    // The corners of the shortest path from `from` to `to`, or to the point nearest `to` that
    // can be reached; false when `from` is on no mesh.
    virtual bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const = 0;

    // Told apart from other navigation worlds, also one later made at the same address.
    std::uint64_t serial() const { return serial_; }

    // --- Agent side: NavAgent calls these. -------------------------------------------
    virtual void addAgent(NavAgent& agent) = 0;
    virtual void removeAgent(NavAgent& agent) = 0;
    // Along the path to the destination; 0 with no path.
    virtual float remainingDistance(const NavAgent& agent) const = 0;
    virtual bool hasPath(const NavAgent& agent) const = 0;

protected:
    virtual void build(const NavGeometry& geometry, NavBuildReport& report) = 0;
    // Moves the agents by `dt` of game time (0 while the game is frozen).
    virtual void step(float dt) = 0;

private:
    bool stale(const World& world) const;

    NavBuildReport report_;
    std::uint64_t serial_;
    std::uint64_t lastFrame_ = std::numeric_limits<std::uint64_t>::max();
    bool built_ = false;
    std::string sceneName_;
    int sceneIndex_ = -1;
    std::vector<ObjectRef> sources_;
};

std::unique_ptr<NavigationWorld> makeNullNavigation();

} // namespace engine
