#pragma once
// What a run leaves behind: a screenshot, the final scene as JSON, a recorded session, and the
// closing lines of its log.
#include <ostream>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Engine;
namespace gl {
class GlRenderer;
}
namespace sdl {
struct FrameStats;
}
} // namespace engine

namespace app {

// Writes what the renderer last drew (call it before the frame is presented). False, with the
// reason on `err`, when it cannot.
bool writeScreenshot(engine::gl::GlRenderer& gl, engine::Vec2 size, const std::string& path, std::ostream& err);
bool writeFile(const std::string& path, const std::string& text);
// The engine's scene as the --dump JSON.
bool writeDump(engine::Engine& e, const std::string& path);
void logWindowStats(const engine::sdl::FrameStats& st);
void logSummary(engine::Engine& e, long frames, double realTime);

} // namespace app
