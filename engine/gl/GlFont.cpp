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

    std::vector<unsigned char> alpha(std::size_t(kAtlas) * kAtlas, 0);
    stbtt_pack_context pc;
    std::vector<stbtt_packedchar> packed(kCount);
    if (!stbtt_PackBegin(&pc, alpha.data(), kAtlas, kAtlas - kReserved, kAtlas, 2, nullptr))
        return "font " + path + ": cannot bake";
    stbtt_PackSetOversampling(&pc, 1, 1);
    const int ok = stbtt_PackFontRange(&pc, ttf.data(), 0, kBakePx, kFirst, kCount, packed.data());
    stbtt_PackEnd(&pc);
    if (!ok) return "font " + path + ": glyphs do not fit the atlas";

    glyphs_.resize(kCount);
    for (int i = 0; i < kCount; ++i) {
        const stbtt_packedchar& p = packed[std::size_t(i)];
        glyphs_[std::size_t(i)] = {p.xoff,
                                   p.yoff,
                                   p.xoff2,
                                   p.yoff2,
                                   float(p.x0) / kAtlas,
                                   float(p.y0) / kAtlas,
                                   float(p.x1) / kAtlas,
                                   float(p.y1) / kAtlas,
                                   p.xadvance};
    }
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    const float s = stbtt_ScaleForPixelHeight(&info, kBakePx);
    ascent_ = float(asc) * s;
    descent_ = float(-desc) * s;
    gap_ = float(gap) * s;

    std::vector<unsigned char>& rgba = pixels_;
    rgba.assign(std::size_t(kAtlas) * kAtlas * 4, 255);
    for (std::size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
    for (int y = kAtlas - kWhite; y < kAtlas; ++y)
        for (int x = 0; x < kWhite; ++x) rgba[(std::size_t(y) * kAtlas + std::size_t(x)) * 4 + 3] = 255;
    white_ = {(kWhite * 0.5f) / kAtlas, (kAtlas - kWhite * 0.5f) / kAtlas};
    int stripX = kWhite + kGap;
    const int stripY = kAtlas - kReserved + kGap;
    for (StripImage& im : strip) {
        if (im.height > kReserved - 2 * kGap || stripX + im.width > kAtlas) continue;
        for (int y = 0; y < im.height; ++y)
            std::copy_n(im.rgba + std::size_t(y) * std::size_t(im.width) * 4, std::size_t(im.width) * 4,
                        rgba.data() + (std::size_t(stripY + y) * kAtlas + std::size_t(stripX)) * 4);
        im.uv[0] = (float(stripX) + 0.5f) / kAtlas;
        im.uv[1] = (float(stripY) + 0.5f) / kAtlas;
        im.uv[2] = (float(stripX + im.width) - 0.5f) / kAtlas;
        im.uv[3] = (float(stripY + im.height) - 0.5f) / kAtlas;
        im.placed = true;
        stripX += im.width + kGap;
    }
    levels_ = GlTextureCache::mipLevels(rgba.data(), kAtlas, kAtlas);
    return {};
}

void GlFont::upload() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    GlTextureCache::uploadLevels(pixels_.data(), kAtlas, kAtlas, &levels_);
    pixels_ = {};
    levels_ = {};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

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
