#include "engine/gl/GlFont.h"

#include <algorithm>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "engine/core/Files.h"
#include "engine/core/Utf8.h"
#include "engine/gl/GlTextureCache.h"

namespace engine::gl {
namespace {

constexpr int kAtlas = 1024, kReserved = 76; // rows kept free at the bottom for small images
constexpr int kWhite = 8, kGap = 6;
// Text is drawn from half its baked size to a little over it; below an eighth (6 px) it cannot
// be read, so smaller levels would only take memory.
constexpr int kLevels = 4;

} // namespace

GlFont::~GlFont() {
    if (texture_) glDeleteTextures(1, &texture_);
}

std::string GlFont::load(const std::string& path, std::span<StripImage> strip) {
    std::string err = bake(path, strip);
    if (err.empty()) upload();
    return err;
}

std::string GlFont::bake(const std::string& path, std::span<StripImage> strip) {
    std::string bytes;
    if (auto err = files::read(path, bytes); !err.empty()) return "font " + err;
    std::vector<unsigned char> ttf(bytes.begin(), bytes.end());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        return "font " + path + " is not a TrueType font";

    // As few rows as the glyphs need: a font that fits half the square takes half the memory.
    std::vector<unsigned char> alpha;
    std::vector<stbtt_packedchar> packed(kCount);
    int ok = 0;
    for (height_ = kAtlas / 2; height_ <= kAtlas; height_ *= 2) {
        alpha.assign(std::size_t(kAtlas) * std::size_t(height_), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, alpha.data(), kAtlas, height_ - kReserved, kAtlas, 2, nullptr))
            return "font " + path + ": cannot bake";
        stbtt_PackSetOversampling(&pc, 1, 1);
        ok = stbtt_PackFontRange(&pc, ttf.data(), 0, kBakePx, kFirst, kCount, packed.data());
        stbtt_PackEnd(&pc);
        if (ok) break;
    }
    if (!ok) return "font " + path + ": glyphs do not fit the atlas";
    const float h = float(height_);

    glyphs_.resize(kCount);
    for (int i = 0; i < kCount; ++i) {
        const stbtt_packedchar& p = packed[std::size_t(i)];
        glyphs_[std::size_t(i)] = {p.xoff,
                                   p.yoff,
                                   p.xoff2,
                                   p.yoff2,
                                   float(p.x0) / kAtlas,
                                   float(p.y0) / h,
                                   float(p.x1) / kAtlas,
                                   float(p.y1) / h,
                                   p.xadvance};
    }
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    const float s = stbtt_ScaleForPixelHeight(&info, kBakePx);
    ascent_ = float(asc) * s;
    descent_ = float(-desc) * s;
    gap_ = float(gap) * s;

    // Grey and alpha: glyphs are white, the colour comes from the vertex; the strip's images
    // keep their shading.
    std::vector<unsigned char>& ga = pixels_;
    ga.assign(alpha.size() * 2, 255);
    for (std::size_t i = 0; i < alpha.size(); ++i) ga[i * 2 + 1] = alpha[i];
    const auto at = [&](int x, int y) { return (std::size_t(y) * kAtlas + std::size_t(x)) * 2; };
    for (int y = height_ - kWhite; y < height_; ++y)
        for (int x = 0; x < kWhite; ++x) ga[at(x, y) + 1] = 255;
    white_ = {(kWhite * 0.5f) / kAtlas, (h - kWhite * 0.5f) / h};
    int stripX = kWhite + kGap;
    const int stripY = height_ - kReserved + kGap;
    for (StripImage& im : strip) {
        if (im.height > kReserved - 2 * kGap || stripX + im.width > kAtlas) continue;
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x) {
                const unsigned char* px =
                    im.rgba + (std::size_t(y) * std::size_t(im.width) + std::size_t(x)) * 4;
                unsigned char* out = ga.data() + at(stripX + x, stripY + y);
                out[0] = (unsigned char)((px[0] * 77 + px[1] * 150 + px[2] * 29 + 128) >> 8);
                out[1] = px[3];
            }
        im.uv[0] = (float(stripX) + 0.5f) / kAtlas;
        im.uv[1] = (float(stripY) + 0.5f) / h;
        im.uv[2] = (float(stripX + im.width) - 0.5f) / kAtlas;
        im.uv[3] = (float(stripY + im.height) - 0.5f) / h;
        im.placed = true;
        stripX += im.width + kGap;
    }
    levels_ = GlTextureCache::mipLevels(ga.data(), kAtlas, height_, 2, kLevels);
    return {};
}

void GlFont::upload() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    GlTextureCache::uploadLevels(pixels_.data(), kAtlas, height_, &levels_, 2);
    bytes_ = textureBytes(kAtlas, height_, int(levels_.size()) + 1, 2);
    pixels_ = {};
    levels_ = {};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Code points outside the baked range, tabs included, take the glyph of '?', which lies inside the
// range and so ends the recursion. glyphs_ must already be filled.
const GlFont::Glyph* GlFont::glyph(unsigned cp) const {
    if (cp >= unsigned(kFirst) && cp < unsigned(kFirst + kCount)) return &glyphs_[cp - kFirst];
    return cp == '?' ? nullptr : glyph('?');
}

float GlFont::measure(std::string_view line, float px) const {
    float w = 0;
    for (std::size_t i = 0; i < line.size();)
        if (const Glyph* g = glyph(nextCodepoint(line, i))) w += g->advance;
    return w * px / kBakePx;
}

float GlFont::lineHeight(float px) const {
    return (ascent_ + descent_ + gap_) * px / kBakePx;
}

void GlFont::layout(std::string_view line, float px, float x, std::vector<Quad>& out) const {
    const float k = px / kBakePx;
    float pen = x;
    const float base = (ascent_ + gap_ * 0.5f) * k;
    for (std::size_t i = 0; i < line.size();) {
        const Glyph* g = glyph(nextCodepoint(line, i));
        if (!g) continue;
        if (g->x1 > g->x0)
            out.push_back({pen + g->x0 * k, base + g->y0 * k, pen + g->x1 * k, base + g->y1 * k, g->u0, g->v0,
                           g->u1, g->v1});
        pen += g->advance * k;
    }
}

} // namespace engine::gl
