#pragma once
// Textured, coloured quads gathered into as few draw calls as the textures allow: a run of
// quads with one texture is one draw, and a batch uploads its vertices once. Colours are premultiplied by
// alpha; a colour with alpha 0 adds light (fire, sparks) where one with alpha 1 covers.
#include <cstdint>
#include <vector>

#include "engine/gl/GlApi.h"

#include "engine/gl/GlShader.h"

namespace engine::gl {

class GlQuadBatch {
public:
    struct Vertex {
        float x, y, z;
        float u, v;
        float r, g, b, a;
    };

    GlQuadBatch() = default;
    ~GlQuadBatch();
    GlQuadBatch(const GlQuadBatch&) = delete;
    GlQuadBatch& operator=(const GlQuadBatch&) = delete;

    // Returns an error text or "".
    std::string init();
    // Starts a batch drawn through a column-major matrix; blending and depth are the caller's.
    void begin(const float* mvp);
    // Corners in order around the quad.
    void quad(GLuint texture, const Vertex (&v)[4]);
    void end();
    // A texture of two channels, grey and alpha (the font atlases), drawn as grey, grey, grey, alpha.
    void drawAsGreyAlpha(GLuint texture) { greyAlpha_.push_back(texture); }
    // Draw calls made since the counter was last reset.
    int& drawCalls() { return drawCalls_; }

private:
    void flush();
    static constexpr int kMaxQuads = 4096;
    // Consecutive quads with one texture: one draw once the vertices are uploaded.
    struct Run {
        GLuint texture;
        int firstQuad, quads;
    };
    std::vector<Run> runs_;
    GlShader shader_;
    GLint mvpLoc_ = -1, texLoc_ = -1, greyAlphaLoc_ = -1;
    std::vector<GLuint> greyAlpha_;
    bool greyAlphaOn_ = false;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::vector<Vertex> vertices_;
    int drawCalls_ = 0;
};

} // namespace engine::gl
