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

// Each writer replaces its file whole (written aside, then renamed) and returns "" or the
// reason, one line naming the file.
// What the renderer last drew (call it before the frame is presented).
std::string writeScreenshot(engine::gl::GlRenderer& gl, engine::Vec2 size, const std::string& path);
// The engine's scene as the --dump JSON, with the advert services' state.
std::string dumpText(engine::Engine& e);
std::string writeDump(engine::Engine& e, const std::string& path);
void logWindowStats(const engine::sdl::FrameStats& st);
void logSummary(engine::Engine& e, long frames, double realTime);

} // namespace app
