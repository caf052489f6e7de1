#pragma once
// GPU copies of procedural meshes, made on first use and shared by every renderer that asks
// for the same shape.
#include <cstddef>
#include <unordered_map>

#include "engine/gl/GlApi.h"

#include "engine/render/MeshRenderer.h"

namespace engine::gl {

struct GlMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

class GlMeshCache {
public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    const GlMesh& get(const MeshRenderer& renderer);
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
    std::unordered_map<Key, GlMesh, KeyHash> meshes_;
};

} // namespace engine::gl
