/*
 * Builds a mesh the first time a shape is asked for, uploads it into a vertex array with its two
 * buffers, and hands out the stored entry afterwards. get() reduces a renderer to a Key, which the
 * map hashes and compares, so renderers with equal keys share one mesh. Entries stay until the
 * cache is destroyed, which needs the GL context still current.
 */
#include "engine/gl/GlMeshCache.h"

#include <cstring>

#include "engine/gl/MeshBuilder.h"

namespace engine::gl {

std::size_t GlMeshCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::size_t(k.kind) * 1000003u;
    auto mix = [&](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, 4);
        h = (h ^ b) * 1099511628211u;
    };
    mix(k.sx);
    mix(k.sy);
    mix(k.sz);
    mix(k.frequency);
    mix(k.flat);
    h = (h ^ std::size_t(k.segments)) * 1099511628211u;
    h = (h ^ std::size_t(k.seed)) * 1099511628211u;
    return h;
}

GlMeshCache::~GlMeshCache() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
}

const GlMesh& GlMeshCache::get(const MeshRenderer& r) {
    const MeshKind kind = r.kind();
    const bool round = kind == MeshKind::Sphere || kind == MeshKind::Cylinder || kind == MeshKind::Cone ||
                       kind == MeshKind::Capsule || kind == MeshKind::Terrain;
    const bool terrain = kind == MeshKind::Terrain;
    // Parameters that do not shape this kind are set to 0, so two renderers of a kind outside the
    // round list still share a mesh when their segments are 12 and 32.
    Key key{kind, r.size.x, r.size.y, r.size.z, round ? r.segments : 0, terrain ? r.terrainSeed : 0,
            terrain ? r.terrainFrequency : 0.0f, terrain ? r.terrainFlatRadius : 0.0f};
    if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;

    const MeshData data = MeshBuilder::build(r);
    GlMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshData::Vertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is stored in the bound vertex array, so drawing later needs just
    // the vao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(MeshData::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshData::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshData::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshData::Vertex, uv)));
    glBindVertexArray(0);
    m.indexCount = GLsizei(data.indices.size());
    // unordered_map keeps its elements in place when it grows, so the returned reference stays
    // valid across later calls.
    return meshes_[key] = m;
}

} // namespace engine::gl
