#include "engine/gl/GlTextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine::gl {
namespace {

float hash01(int x, int y, int seed) {
    std::uint32_t h =
        std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(seed) * 83492791u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Tileable value noise over a `period`-cell lattice.
float tileNoise(float x, float y, int period, int seed) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    float tx = x - float(ix), ty = y - float(iy);
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int a, int b) {
        return hash01(((a % period) + period) % period, ((b % period) + period) % period, seed);
    };
    const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// The next mip level down: each texel the mean of the 2 x 2 above it (the last row or column
// of an odd size folds into its neighbour's).
void halve(const unsigned char* src, int w, int h, int n, std::vector<unsigned char>& dst, int& nw, int& nh) {
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    const std::size_t c = std::size_t(n);
    dst.resize(std::size_t(nw) * std::size_t(nh) * c);
    for (int y = 0; y < nh; ++y) {
        const unsigned char* r0 = src + std::size_t(std::min(2 * y, h - 1)) * std::size_t(w) * c;
        const unsigned char* r1 = src + std::size_t(std::min(2 * y + 1, h - 1)) * std::size_t(w) * c;
        unsigned char* out = dst.data() + std::size_t(y) * std::size_t(nw) * c;
        for (int x = 0; x < nw; ++x) {
            const std::size_t a = std::size_t(std::min(2 * x, w - 1)) * c,
                              b = std::size_t(std::min(2 * x + 1, w - 1)) * c;
            for (std::size_t k = 0; k < c; ++k)
                out[std::size_t(x) * c + k] =
                    (unsigned char)((r0[a + k] + r0[b + k] + r1[a + k] + r1[b + k] + 2) / 4);
        }
    }
}

unsigned char byte(float v) {
    return (unsigned char)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f);
}

} // namespace

std::size_t textureBytes(int width, int height, int levels, int bytesPerTexel) {
    std::size_t bytes = 0;
    for (int l = 0; l < levels; ++l) {
        bytes += std::size_t(width) * std::size_t(height) * std::size_t(bytesPerTexel);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return bytes;
}

GlTextureCache::GlTextureCache(std::string assetsDir) : assets_(std::move(assetsDir)) {}

GlTextureCache::~GlTextureCache() {
    for (auto& [name, e] : cache_)
        if (e.texture.id) glDeleteTextures(1, &e.texture.id);
}

void GlTextureCache::forgetUse() {
    for (auto& [name, e] : cache_) e.used = false;
}

void GlTextureCache::releaseUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (!it->second.used && it->first.rfind("builtin:", 0) != 0) {
            glDeleteTextures(1, &it->second.texture.id);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlTextureCache::addTo(TextureMemory& m) const {
    for (const auto& [name, e] : cache_) m.add(e.texture.bytes);
}

GlTexture GlTextureCache::upload(const unsigned char* rgba, int width, int height) {
    GlTexture t;
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    uploadLevels(rgba, width, height);
    int levels = 1;
    for (int s = std::max(width, height); s > 1; s /= 2) ++levels;
    t.bytes = textureBytes(width, height, levels, 4);
    // One mip level per sample: trilinear filtering costs twice as much under a software GL.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

std::vector<std::vector<unsigned char>> GlTextureCache::mipLevels(const unsigned char* rgba, int width,
                                                                  int height, int channels, int count) {
    std::vector<std::vector<unsigned char>> levels;
    const unsigned char* above = rgba;
    while ((width > 1 || height > 1) && (count <= 0 || int(levels.size()) + 1 < count)) {
        halve(above, width, height, channels, levels.emplace_back(), width, height);
        above = levels.back().data();
    }
    return levels;
}

void GlTextureCache::uploadLevels(const unsigned char* rgba, int width, int height,
                                  const std::vector<std::vector<unsigned char>>* below, int channels) {
    std::vector<std::vector<unsigned char>> made;
    if (!below) below = &(made = mipLevels(rgba, width, height, channels));
    const GLenum format = channels == 2 ? GL_RG : GL_RGBA;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage for the whole chain at once: level by level, the software GL moved every level
    // made so far into a larger store at each new one (the font atlas 8 ms of the start).
    glTexStorage2D(GL_TEXTURE_2D, GLsizei(below->size() + 1), channels == 2 ? GL_RG8 : GL_RGBA8, width,
                   height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, rgba);
    for (std::size_t level = 1; level <= below->size(); ++level) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, width, height, format, GL_UNSIGNED_BYTE,
                        (*below)[level - 1].data());
    }
}

bool GlTextureCache::builtin(const std::string& name, int& w, int& h, std::vector<unsigned char>& px) {
    auto fill = [&](int size, auto&& f) {
        w = h = size;
        px.assign(std::size_t(size * size * 4), 0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float c[4] = {1, 1, 1, 1};
                // Pixel centre in 0..1, and from the centre in -1..1.
                const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
                f(u, v, x, y, c);
                for (int k = 0; k < 4; ++k) px[std::size_t((y * size + x) * 4 + k)] = byte(c[k]);
            }
    };
    const std::string n = name.substr(8);
    if (n == "white")
        fill(4, [](float, float, int, int, float*) {});
    else if (n == "black")
        fill(4, [](float, float, int, int, float* c) { c[0] = c[1] = c[2] = 0; });
    else if (n == "clear")
        fill(4, [](float, float, int, int, float* c) { c[3] = 0; });
    else if (n == "checker")
        fill(64, [](float, float, int x, int y, float* c) {
            c[0] = c[1] = c[2] = ((x / 8 + y / 8) % 2) ? 1.0f : 0.6f;
        });
    else if (n == "particle")
        fill(64, [](float u, float v, int, int, float* c) {
            const float r = std::hypot(u * 2 - 1, v * 2 - 1);
            const float a = std::clamp(1 - r, 0.0f, 1.0f);
            c[3] = a * a * (3 - 2 * a);
        });
    else if (n == "smoke")
        fill(64, [](float u, float v, int, int, float* c) {
            const float r = std::hypot(u * 2 - 1, v * 2 - 1);
            const float wobble =
                0.75f + 0.25f * tileNoise(u * 6, v * 6, 6, 7) + 0.15f * tileNoise(u * 12, v * 12, 12, 9);
            const float a = std::clamp(1 - r / std::max(0.2f, wobble), 0.0f, 1.0f);
            c[3] = a * a;
            c[0] = c[1] = c[2] = 0.85f + 0.15f * tileNoise(u * 8, v * 8, 8, 3);
        });
    else if (n == "noise")
        fill(128, [](float u, float v, int, int, float* c) {
            const float g = 0.55f * tileNoise(u * 8, v * 8, 8, 1) + 0.3f * tileNoise(u * 32, v * 32, 32, 2) +
                            0.15f * tileNoise(u * 64, v * 64, 64, 5);
            c[0] = c[1] = c[2] = 0.7f + 0.3f * g;
        });
    else if (n == "button")
        fill(64, [](float u, float v, int, int, float* c) {
            // A rounded panel: lighter at the top, with a darker rim.
            const float dx = std::max(std::fabs(u * 2 - 1) - 0.7f, 0.0f),
                        dy = std::max(std::fabs(v * 2 - 1) - 0.7f, 0.0f);
            const float d = std::hypot(dx, dy) / 0.3f;
            c[3] = std::clamp((1 - d) * 10, 0.0f, 1.0f);
            const float rim =
                d > 0.55f || std::fabs(u * 2 - 1) > 0.93f || std::fabs(v * 2 - 1) > 0.93f ? 0.78f : 1.0f;
            c[0] = c[1] = c[2] = rim * (1.0f - 0.18f * v);
        });
    else if (n == "round")
        fill(64, [](float u, float v, int, int, float* c) {
            const float r = std::hypot(u * 2 - 1, v * 2 - 1);
            c[3] = std::clamp((1 - r) * 24, 0.0f, 1.0f);
            c[0] = c[1] = c[2] = r > 0.8f ? 0.8f : 1.0f;
        });
    else if (n == "border")
        fill(64, [](float u, float v, int, int, float* c) {
            const float e = std::min({u, v, 1 - u, 1 - v});
            c[3] = e < 0.05f ? 1.0f : 0.0f;
        });
    else
        return false;
    return true;
}

const GlTexture& GlTextureCache::get(const std::string& key) {
    // Both arms lvalues: with a temporary in one, the other would be copied on every call.
    static const std::string white = "builtin:white";
    const std::string& name = key.empty() ? white : key;
    if (auto it = cache_.find(name); it != cache_.end()) {
        it->second.used = true;
        return it->second.texture;
    }
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    bool ok = false;
    if (name.rfind("builtin:", 0) == 0) {
        ok = builtin(name, w, h, px);
        if (!ok) log::warning("no built-in texture \"" + name + "\"");
    } else {
        const std::string path = assets_.pathOf(name);
        int n = 0;
        std::string bytes, err = path.empty() ? "not a valid asset name" : files::read(path, bytes);
        unsigned char* data =
            err.empty() ? stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                int(bytes.size()), &w, &h, &n, 4)
                        : nullptr;
        if (data) {
            px.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
            stbi_image_free(data);
            ok = true;
        } else {
            log::warning("texture \"" + name +
                         "\" cannot be read: " + (err.empty() ? stbi_failure_reason() : err));
        }
    }
    if (!ok) {
        // Loud on screen, so a missing image is seen at once.
        w = h = 16;
        px.assign(16 * 16 * 4, 255);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((x / 4 + y / 4) % 2) px[std::size_t((y * 16 + x) * 4 + 1)] = 0;
    }
    return (cache_[name] = {upload(px.data(), w, h)}).texture;
}

} // namespace engine::gl
