#pragma once
// GPU copies of procedural meshes, made on first use and shared by every renderer that asks
// for the same shape.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/gl/GlApi.h"
#include "engine/gl/MeshBuilder.h"

#include "engine/render/MeshRenderer.h"

namespace engine::gl {

struct GlMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::vector<MeshData::Chunk> chunks; // as the mesh data's: culled apart
};

// Makes `m`'s buffers on first use, then fills them: vertices laid out as MeshData::Vertex
// at the start of each `stride` bytes, and a colour at `colorOffset` when it is not 0.
void fillMesh(GlMesh& m, const void* vertices, std::size_t count, GLsizei stride, std::size_t colorOffset,
              const std::vector<std::uint32_t>& indices);
// Deletes `m`'s buffers.
void releaseMesh(GlMesh& m);

class GlMeshCache {
public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    const GlMesh& get(const MeshRenderer& renderer);
    // The vertices and indices `get` uploads for the same shape, kept for baking into batches
    // (made on first use; a terrain is never baked, so it is never kept).
    const MeshData& data(const MeshRenderer& renderer);
    std::size_t size() const { return meshes_.size(); }

private:
    struct Key {
        MeshKind kind;
        float sx, sy, sz;
        int segments;
        int seed;
        float frequency, flat;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    static Key keyOf(const MeshRenderer& renderer);
    std::unordered_map<Key, GlMesh, KeyHash> meshes_;
    std::unordered_map<Key, MeshData, KeyHash> data_;
};

} // namespace engine::gl
