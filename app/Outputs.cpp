#include "app/Outputs.h"

#include <sstream>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/gl/Screenshot.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdl/Window.h"
#include "packs/ads/AdDump.h"
#include "packs/ads/AdServices.h"

namespace app {

std::string writeScreenshot(engine::gl::GlRenderer& gl, engine::Vec2 size, const std::string& path) {
    std::vector<unsigned char> px;
    // Fractions of a pixel are cut off; the same w and h must go to both the read and the PNG.
    const int w = int(size.x), h = int(size.y);
    gl.readPixels(w, h, px);
    if (auto why = engine::gl::writePng(path, w, h, px); !why.empty()) return why;
    engine::log::info("screenshot: " + path);
    return {};
}

std::string dumpText(engine::Engine& e) {
    engine::SceneDumpInfo info = engine::dumpInfoOf(e);
    const packs::AdServices& ads = packs::AdServices::of(e);
    info.sections.emplace_back("adverts", packs::describeAdverts(ads.sdk(), ads.video()));
    return engine::dumpWorld(e.world(), info) + "\n";
}

std::string writeDump(engine::Engine& e, const std::string& path) {
    return engine::files::writeAtomic(path, dumpText(e));
}

void logWindowStats(const engine::sdl::FrameStats& st) {
    std::ostringstream line;
    // An average of 16 ms gives 1000 / 16 = 62.5 fps; the test avoids dividing by zero when the
    // average is 0.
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
