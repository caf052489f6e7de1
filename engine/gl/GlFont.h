#pragma once
// A TrueType font baked once into a texture (Latin-1), laid out into glyph quads. The atlas
// keeps a strip free along its bottom for small images (a block of solid white, the UI's
// built-in sprites), so plain panels, sprites and text draw from one texture.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gl/GlApi.h"

#include "engine/core/Math.h"

namespace engine::gl {

class GlFont {
public:
    struct Quad {
        float x0, y0, x1, y1; // pixels, y down from the line's top
        float u0, v0, u1, v1;
    };

    GlFont() = default;
    ~GlFont();
    GlFont(const GlFont&) = delete;
    GlFont& operator=(const GlFont&) = delete;

    // An RGBA image for the free strip, kept as grey and alpha. `placed` says whether it fitted; `uv` then
    // gets x0, y0, x1, y1 (row 0 at the top), inset half a texel so filtering stays inside the image.
    struct StripImage {
        const unsigned char* rgba;
        int width, height;
        float uv[4] = {};
        bool placed = false;
    };

    // Reads and bakes a font file with the strip's images, and makes the texture once they are
    // all in; returns an error text or "".
    std::string load(const std::string& path, std::span<StripImage> strip = {});
    // load() in two steps: the baking needs no GL context and may run on any thread; the
    // upload makes the texture, on the context's thread.
    std::string bake(const std::string& path, std::span<StripImage> strip = {});
    void upload();
    // Two channels, grey and alpha, drawn as (grey, grey, grey, alpha).
    GLuint texture() const { return texture_; }
    std::size_t bytes() const { return bytes_; }
    Vec2 whiteUv() const { return white_; }

    // Width of one line of UTF-8 text at `px` pixels.
    float measure(std::string_view line, float px) const;
    // Height of a line at `px` pixels (ascent to descent plus the gap).
    float lineHeight(float px) const;
    // Appends the glyph quads of one line whose left end is at x and whose top is at 0.
    void layout(std::string_view line, float px, float x, std::vector<Quad>& out) const;

private:
    struct Glyph {
        float x0, y0, x1, y1; // at the baked size, y down from the baseline
        float u0, v0, u1, v1;
        float advance;
    };
    const Glyph* glyph(unsigned codepoint) const;

    static constexpr float kBakePx = 48;
    static constexpr int kFirst = 32, kCount = 224; // U+0020 .. U+00FF
    std::vector<Glyph> glyphs_;
    float ascent_ = 0, descent_ = 0, gap_ = 0; // at the baked size
    GLuint texture_ = 0;
    int height_ = 0; // the atlas's rows; 1024 across
    std::size_t bytes_ = 0;
    std::vector<unsigned char> pixels_;              // baked, until the upload
    std::vector<std::vector<unsigned char>> levels_; // the mip levels below, made with the baking
    Vec2 white_;
};

} // namespace engine::gl
