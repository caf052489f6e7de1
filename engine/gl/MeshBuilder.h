#pragma once
// Procedural meshes as vertex and index lists, ready to upload. No GL here, so tests can
// check the geometry. Every triangle faces outward (its winding agrees with its normals).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

namespace engine::gl {

struct MeshData {
    struct Vertex {
        Vec3 position;
        Vec3 normal;
        Vec2 uv;
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    // Pieces a camera may cull apart (a terrain's squares), in index order; none: one piece.
    struct Chunk {
        Vec3 centre; // local
        float radius;
        std::uint32_t first, count; // indices
    };
    std::vector<Chunk> chunks;
};

class MeshBuilder {
public:
    // The mesh a renderer asks for, in its local space.
    static MeshData build(const MeshRenderer& renderer);
    static MeshData box(Vec3 size);
    static MeshData sphere(Vec3 size, int segments);
    static MeshData cylinder(Vec3 size, int segments);
    static MeshData cone(Vec3 size, int segments);
    static MeshData capsule(Vec3 size, int segments);
    static MeshData plane(Vec3 size);
    static MeshData terrain(const MeshRenderer& renderer);
};

} // namespace engine::gl
