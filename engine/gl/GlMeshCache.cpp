#include "engine/gl/GlMeshCache.h"

#include <cstring>

#include "engine/gl/MeshBuilder.h"

namespace engine::gl {

std::size_t GlMeshCache::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = std::uint64_t(k.kind) * 1000003u; // 64-bit on the web build too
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
    h = (h ^ std::uint64_t(k.segments)) * 1099511628211u;
    h = (h ^ std::uint64_t(k.seed)) * 1099511628211u;
    return std::size_t(h ^ (h >> 32));
}

void fillMesh(GlMesh& m, const void* vertices, std::size_t count, GLsizei stride, std::size_t colorOffset,
              const std::vector<std::uint32_t>& indices) {
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshData::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshData::Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshData::Vertex, uv)));
        if (colorOffset) {
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, at(colorOffset));
        }
    } else {
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * std::size_t(stride)), vertices, GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.indexCount = GLsizei(indices.size());
}

void releaseMesh(GlMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = {};
}

GlMeshCache::~GlMeshCache() {
    for (auto& [k, m] : meshes_) releaseMesh(m);
}

GlMeshCache::Key GlMeshCache::keyOf(const MeshRenderer& r) {
    const MeshKind kind = r.kind();
    const bool round = kind == MeshKind::Sphere || kind == MeshKind::Cylinder || kind == MeshKind::Cone ||
                       kind == MeshKind::Capsule || kind == MeshKind::Terrain;
    const bool terrain = kind == MeshKind::Terrain;
    return {kind,
            r.size.x,
            r.size.y,
            r.size.z,
            round ? r.segments : 0,
            terrain ? r.terrainSeed : 0,
            terrain ? r.terrainFrequency : 0.0f,
            terrain ? r.terrainFlatRadius : 0.0f};
}

const GlMesh& GlMeshCache::get(const MeshRenderer& r) {
    const Key key = keyOf(r);
    if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;

    const MeshData data = MeshBuilder::build(r);
    GlMesh m;
    fillMesh(m, data.vertices.data(), data.vertices.size(), GLsizei(sizeof(MeshData::Vertex)), 0,
             data.indices);
    m.chunks = data.chunks;
    return meshes_[key] = m;
}

const MeshData& GlMeshCache::data(const MeshRenderer& r) {
    const Key key = keyOf(r);
    if (auto it = data_.find(key); it != data_.end()) return it->second;
    return data_[key] = MeshBuilder::build(r);
}

} // namespace engine::gl
