#pragma once
// Writes RGBA pixels (rows top first) as a PNG file.
#include <string>
#include <vector>

namespace engine::gl {

// Returns an error text or "".
std::string writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);

} // namespace engine::gl
