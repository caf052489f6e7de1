#pragma once
// Which backends a run gets: a window (or none), and what the engine runs on with it.
#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/gl/GlRenderer.h"

namespace engine {
class Engine;
class PreferencesBackend;
class Platform;
struct PlatformFolders;
struct ScriptStart;
namespace sdl {
class Window;
}
} // namespace engine

namespace app {

// A window when one can be seen (or a screenshot is asked for), else none, setting
// `opt.headless`. Returns "" or the error of a command line that cannot be run (exit 2).
std::string chooseWindow(Options& opt, std::unique_ptr<engine::sdl::Window>& window);

// The desktop's folders; with a window, addresses open in its browser, else they are only logged.
std::unique_ptr<engine::Platform> choosePlatform(const engine::sdl::Window* window);

// A script's own preferences (a replay's, or any script with `pref` lines), in memory: watching
// it leaves the saved game alone. Else the store on disk (--prefs, else in the platform's data
// folder). Then the preferences the script starts with. The engine of the run takes it.
std::unique_ptr<engine::PreferencesBackend>
openPreferences(const Options& opt, const engine::ScriptStart& start, const engine::PlatformFolders& folders);

// What a window adds to the game's engine (makeGameEngine): the renderer, returned in `gl`, and
// audio; nothing on a headless run, which is the same game. Returns "" or why the run cannot go
// on (exit 1).
std::string installBackends(engine::Engine& e, engine::sdl::Window* window, const std::string& assets,
                            engine::gl::GlRenderer*& gl,
                            std::shared_ptr<engine::gl::GlRenderer::Prepared> prepared = nullptr);

// Draws a lit, shadowed block through a camera two pixels wide into the back buffer, which the
// next frame clears, with `like`'s screen and graphics settings. A software GL compiles each
// pass's shaders for the state of its first draw: tens of milliseconds that the first 3D frame
// would otherwise add to the wait, and that a screen which only waits (the splash) hides.
void warmUpRenderer(engine::gl::GlRenderer& gl, const engine::Engine& like);

} // namespace app
