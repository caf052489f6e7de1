#pragma once
// Textures and sprites by name: files under the assets folder (PNG, JPEG and the other
// formats stb_image reads) and built-ins ("builtin:white", "builtin:black", "builtin:clear",
// "builtin:checker", "builtin:particle", "builtin:smoke", "builtin:noise", "builtin:button",
// "builtin:round", "builtin:border"). A name that cannot be had is drawn as a magenta
// checker, with one log line. Row 0 of every image is its top.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gl/GlApi.h"

#include "engine/gl/GlRenderer.h"

#include "engine/scene/Assets.h"

namespace engine::gl {

struct GlTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    std::size_t bytes = 0; // every level's
};

// The bytes of a texture and the levels below it down to `levels` in all.
std::size_t textureBytes(int width, int height, int levels, int bytesPerTexel);

class GlTextureCache {
public:
    explicit GlTextureCache(std::string assetsDir);
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // An empty name gives white.
    const GlTexture& get(const std::string& name);
    const GlTexture& white() { return get("builtin:white"); }
    // Images not asked for since forgetUse() are deleted (built-ins stay): around a scene's
    // first frame, so the menu's art does not sit in a mission. One drawn later is read again.
    void forgetUse();
    void releaseUnused();
    void addTo(TextureMemory& m) const;

    static GlTexture upload(const unsigned char* rgba, int width, int height);
    // The mip levels below an RGBA image, level 1 first, each a box filter of the one above.
    // Made here rather than by the GL: a software GL compiles a blit shader for each new size
    // it makes mipmaps of, which cost more than the whole rest of a launch.
    // `channels` bytes a texel; `count` levels at most (0: down to 1 x 1).
    static std::vector<std::vector<unsigned char>> mipLevels(const unsigned char* rgba, int width, int height,
                                                             int channels = 4, int count = 0);
    // Fills the bound 2D texture with the image and the levels below it (made here unless given);
    // an RGBA image, or with two channels grey and alpha.
    static void uploadLevels(const unsigned char* rgba, int width, int height,
                             const std::vector<std::vector<unsigned char>>* below = nullptr,
                             int channels = 4);
    // The pixels of a built-in, RGBA rows top first; false for an unknown name.
    static bool builtin(const std::string& name, int& width, int& height, std::vector<unsigned char>& rgba);

private:
    struct Entry {
        GlTexture texture;
        bool used = true; // asked for since forgetUse()
    };
    Assets assets_;
    std::unordered_map<std::string, Entry> cache_;
};

} // namespace engine::gl
