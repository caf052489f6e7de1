#include "engine/gl/Screenshot.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/core/Files.h"

namespace engine::gl {

std::string writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4)
        return "no picture to write to " + path;
    // Opaque: what the screen showed, whatever alpha the framebuffer kept.
    std::vector<unsigned char> px(rgba);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    std::string png;
    auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<char*>(data), std::size_t(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, px.data(), width * 4))
        return "cannot encode the picture for " + path;
    return files::writeAtomic(path, png);
}

} // namespace engine::gl
