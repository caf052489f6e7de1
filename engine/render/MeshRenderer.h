#pragma once
// Draws a procedural mesh at its object's transform with a simple material. Models are
// built from several of these on child objects in template data.
//
// `size` is the mesh's bounding box in local units: a box's sides; the diameters and height
// of a sphere (an ellipsoid when they differ), a cylinder, a cone (base down) or a capsule;
// a plane's sides along x and z. A terrain spans size.x by size.z and rises from 0 to size.y
// by a seeded height function that stays flat within terrainFlatRadius of its centre.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Math.h"

namespace engine {

class World;

enum class MeshKind { Box, Sphere, Cylinder, Cone, Capsule, Plane, Terrain };

class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    Vec3 size = Vec3::one();
    int segments = 24; // around a round mesh; a terrain's cells along each side
    Vec3 color = Vec3::one();
    TextureRef texture; // none: plain colour
    Vec2 tiling{1, 1};  // texture repeats across the mesh
    float emission = 0; // 0 lit, 1 shows its colour at full strength whatever the light
    bool castShadows = true;
    bool receiveShadows = true;
    int terrainSeed = 1;
    float terrainFrequency = 0.02f; // features per world unit
    float terrainFlatRadius = 0;

    MeshKind kind() const;
    void onCreate() override;

    // Terrain height at a local point (0 for other meshes), in local units.
    float heightAt(float localX, float localZ) const;
    static float terrainHeight(float x, float z, Vec3 size, int seed, float frequency, float flatRadius);

    // The local box the mesh fills: centre and half extents.
    Vec3 localCentre() const;
    Vec3 localHalfExtents() const;
    // A sphere around the mesh in world space.
    void worldBounds(Vec3& centre, float& radius) const;

    // Seen by any camera in the last frame drawn.
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // Culls every renderer against every enabled camera for a screen of `screen` pixels.
    static void updateVisibility(const World& world, Vec2 screen);

private:
    bool visible_ = false;
};

} // namespace engine
