#pragma once
// Merges mesh renderers that keep still relative to one another into one vertex buffer each,
// so a camera draws a group with one call where it drew every part.
//
// Each renderer hangs from its anchor: the nearest transform on its way up to the top of its
// hierarchy (itself included) that has moved lately; renderers with no such transform hang
// from the world. Renderers of one material share a group per anchor, and world ones per
// square cell of the ground, so each camera still culls the scenery piece by piece. A
// renderer that is enabled, disabled, destroyed, or starts or stops moving changes its group,
// which is baked again in that frame; the rest of the time grouping costs a walk up each
// renderer's parents. Colours go into the vertices, so parts of many colours batch together.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/gl/GlApi.h"
#include "engine/gl/GlMeshCache.h"
#include "engine/gl/MeshBuilder.h"

namespace engine {
class MeshRenderer;
class Transform;
} // namespace engine

namespace engine::gl {

struct Mat3 {
    float m[9];
};
// Inverse transpose of the upper 3x3 of a model matrix: turns normals with non-uniform scale.
Mat3 normalMatrix(const Mat4& model);
// The largest scale of a model matrix's axes: what it does to a bounding sphere's radius.
float maxScale(const Mat4& model);

class GlBatcher {
public:
    // One draw of the mesh pass: a lone renderer with its own model matrix, or a group.
    struct Draw {
        const GlMesh* mesh;
        const MeshRenderer* renderer; // a lone one, or the group's first: its material
        bool batched;                 // colours and texture tiling are in the vertices
        Mat4 model;
        Mat3 normal;
        Vec3 centre;
        float radius;
        bool smallProps; // still scenery's small parts only: a small view leaves them out
    };

    GlBatcher() = default;
    ~GlBatcher();
    GlBatcher(const GlBatcher&) = delete;
    GlBatcher& operator=(const GlBatcher&) = delete;

    // The frame's draws of the enabled ones of `renderers`.
    void update(const std::vector<MeshRenderer*>& renderers, GlMeshCache& meshes, std::vector<Draw>& out);

    // Room for the transforms of `objects` objects and `groups` groups of up to `parts` parts
    // each, so play does not grow the lists.
    void reserve(std::size_t objects, std::size_t groups, std::size_t parts);
    // Knows `r`'s material from now on.
    void prepare(const MeshRenderer& r) { materialOf(r); }

    // Groups baked since creation (tests watch that still scenery is not baked again).
    long bakes() const { return bakes_; }

    // Frames a transform counts as moving after it last moved.
    static constexpr long kMovingFrames = 120;
    // Side of the square cells the still scenery is cut into, in world units.
    static constexpr float kCell = 80;
    // Still parts smaller than this (bounding radius, world units) batch apart from the rest of
    // their cell: stones, crates, grass, which a small view need not draw.
    static constexpr float kSmallProp = 1.5f;

private:
    struct Material {
        std::string texture;
        float emission;
        bool castShadows, receiveShadows;
        bool operator==(const Material&) const = default;
    };
    struct Key {
        std::uint32_t anchorIndex, anchorGeneration; // 0, 0: the world
        std::int32_t cellX, cellZ;
        std::uint32_t material;
        bool small = false;
        bool operator==(const Key&) const = default;
        bool operator<(const Key& o) const;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    // What a member looked like when its group was baked.
    struct Shape {
        ObjectId object;
        MeshKind kind;
        Vec3 size, color;
        Vec2 tiling;
        int segments, seed;
        float frequency, flat;
        bool operator==(const Shape& o) const;
    };
    struct Entry {
        Key key;
        std::uint32_t order; // in the frame's list: a group's parts are baked in this order
        MeshRenderer* renderer;
        const Transform* anchor; // nullptr: the world
    };
    struct Group {
        std::vector<Shape> members;
        GlMesh mesh;
        Vec3 centre; // in the anchor's space
        float radius = 0;
        long seen = 0;
    };
    struct Motion {
        std::uint32_t generation = 0; // of the object in this slot; 0: none yet
        Vec3 position, scale;
        Quat rotation;
        long movedAt = 0, seen = 0;
    };
    // A baked vertex: the mesh's own in the anchor's space, its texture coordinates already
    // tiled, and its colour.
    struct BakedVertex {
        MeshData::Vertex mesh;
        Vec3 color;
    };

    const Transform* anchorOf(const MeshRenderer& r);
    bool moving(const Transform& t);
    std::uint32_t materialOf(const MeshRenderer& r);
    static Shape shapeOf(const MeshRenderer& r);
    void bake(Group& g, const Entry* first, const Entry* last, GlMeshCache& meshes);

    long frame_ = 0, bakes_ = 0;
    std::vector<Material> materials_;
    std::vector<Motion> motion_; // by the object's slot in the world
    std::unordered_map<Key, Group, KeyHash> groups_;
    // Groups no frame drew lately, kept with their buffers for the next new group: a spawned
    // model's group then takes nothing from the heap.
    std::vector<std::unordered_map<Key, Group, KeyHash>::node_type> spare_;
    std::vector<Entry> entries_;
    std::vector<Shape> shapes_;
    std::vector<std::uint32_t> fresh_; // slots of the transforms first seen this frame
    std::size_t known_ = 0;            // and those seen before
    // Kept from bake to bake, so a bake allocates only where a group outgrows them.
    std::vector<BakedVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Vec3> centres_;
    std::vector<float> radii_;
    std::vector<MeshData::Chunk> pieces_;
};

} // namespace engine::gl
