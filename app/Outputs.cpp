#include "app/Outputs.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/gl/Screenshot.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdl/Window.h"

namespace app {

bool writeScreenshot(engine::gl::GlRenderer& gl, engine::Vec2 size, const std::string& path, std::ostream& err) {
    std::vector<unsigned char> px;
    const int w = int(size.x), h = int(size.y);
    gl.readPixels(w, h, px);
    if (auto why = engine::gl::writePng(path, w, h, px); !why.empty()) {
        err << "salvo: " << why << "\n";
        return false;
    }
    engine::log::info("screenshot: " + path);
    return true;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

bool writeDump(engine::Engine& e, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const engine::Clock& c = e.clock();
    out << engine::dumpWorld(e.world(), {e.scenes().currentName(), e.scenes().currentIndex(), c.frame(),
                                         c.nowPrecise(), c.scale()})
        << "\n";
    return bool(out);
}

void logWindowStats(const engine::sdl::FrameStats& st) {
    std::ostringstream line;
    line << "window: " << st.frames << " frames, average " << st.averageMs << " ms ("
         << (st.averageMs > 0 ? 1000.0 / st.averageMs : 0.0) << " fps), slowest " << st.worstMs << " ms";
    engine::log::info(line.str());
}

void logSummary(engine::Engine& e, long frames, double realTime) {
    std::ostringstream summary;
    summary << "ran " << frames << " frames (" << realTime << " s, game time " << e.clock().now()
            << " s) ending in scene \"" << e.scenes().currentName() << "\" with " << e.world().objectCount()
            << " objects";
    engine::log::info(summary.str());
}

} // namespace app
