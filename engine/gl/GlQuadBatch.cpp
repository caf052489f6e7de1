#include "engine/gl/GlQuadBatch.h"

#include <algorithm>
#include <cstddef>

namespace engine::gl {
namespace {

const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform bool uGreyAlpha;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    // WebGL 2 has no texture swizzle, so a two-channel image is spread out here.
    if (uGreyAlpha) t = t.rrrg;
    fragColor = vec4(t.rgb * t.a, t.a) * vColor;
}
)";

} // namespace

GlQuadBatch::~GlQuadBatch() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

std::string GlQuadBatch::init() {
    if (auto err = shader_.build("quad", kVertex, kFragment); !err.empty()) return err;
    mvpLoc_ = shader_.uniform("uMvp");
    texLoc_ = shader_.uniform("uTex");
    greyAlphaLoc_ = shader_.uniform("uGreyAlpha");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    std::vector<std::uint16_t> idx;
    idx.reserve(kMaxQuads * 6);
    for (int q = 0; q < kMaxQuads; ++q) {
        const auto b = std::uint16_t(q * 4);
        idx.insert(idx.end(), {b, std::uint16_t(b + 1), std::uint16_t(b + 2), b, std::uint16_t(b + 2),
                               std::uint16_t(b + 3)});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(std::uint16_t)), idx.data(),
                 GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    vertices_.reserve(kMaxQuads * 4);
    runs_.reserve(256); // texture changes in a frame: a HUD makes a few dozen
    return {};
}

void GlQuadBatch::begin(const float* mvp) {
    shader_.use();
    glUniformMatrix4fv(mvpLoc_, 1, GL_FALSE, mvp);
    glUniform1i(texLoc_, 0);
    glUniform1i(greyAlphaLoc_, 0);
    greyAlphaOn_ = false;
    vertices_.clear();
    runs_.clear();
}

void GlQuadBatch::quad(GLuint texture, const Vertex (&v)[4]) {
    if (vertices_.size() >= std::size_t(kMaxQuads) * 4) flush();
    const int index = int(vertices_.size() / 4);
    if (!runs_.empty() && runs_.back().texture == texture)
        ++runs_.back().quads;
    else
        runs_.push_back({texture, index, 1});
    vertices_.insert(vertices_.end(), v, v + 4);
}

void GlQuadBatch::flush() {
    if (vertices_.empty()) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Orphaned: the driver need not wait for the last batch's draws to finish.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs_) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        const bool grey = std::find(greyAlpha_.begin(), greyAlpha_.end(), r.texture) != greyAlpha_.end();
        if (grey != greyAlphaOn_) glUniform1i(greyAlphaLoc_, (greyAlphaOn_ = grey) ? 1 : 0);
        glDrawElements(GL_TRIANGLES, GLsizei(r.quads * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(std::size_t(r.firstQuad) * 6 * sizeof(std::uint16_t)));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    vertices_.clear();
    runs_.clear();
}

void GlQuadBatch::end() {
    flush();
}

} // namespace engine::gl
