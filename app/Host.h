#pragma once
// A run of the game as a host drives it: start() once, frame() until it returns false, stop()
// once. The native loop calls frame() back to back (runToEnd); a browser's animation-frame
// callback calls it once per callback; a test steps it by hand. Each frame() is one
// Engine::frame, with its input gathered before it and its picture presented after it.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/InputFeed.h"
#include "app/Options.h"
#include "app/Profile.h"
#include "engine/gl/GlRenderer.h"
#include "engine/input/MissionRecording.h"
#include "engine/input/ReplayLink.h"

namespace engine {
class Engine;
namespace sdl {
class Window;
}
#ifndef __EMSCRIPTEN__
namespace imgui {
class Inspector;
}
#endif
} // namespace engine

namespace app {

class ReplayBand;
class SceneLocator;
class Story;

// --replay's argument: the link in it (or in the file it names), else the file as an input
// script. `error` when it is neither a link nor a file.
struct ReplaySource {
    std::string link, script, error;
};
ReplaySource readReplaySource(const std::string& arg);

class Host {
public:
    explicit Host(Options options, std::ostream& out = std::cout, std::ostream& err = std::cerr);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Opens the window (or none), the input, the preferences, the engine and its first scene.
    // False when the run cannot start, with the message printed; status() is the exit status.
    bool start();
    // Runs one frame. False once the run is over (its frames done, a quit, the end of a
    // recorded session, the window closed); from then on it runs no more frames.
    bool frame();
    // Writes what the run leaves (screenshot, recording, dump, closing log lines), shuts the
    // engine down and closes the preferences; returns the exit status.
    int stop();

    // Opens the preferences store again as start() did, closing the one in use (the browser's
    // page, once it could read the saved game it could not read at start).
    void reopenPreferences();

    int status() const { return status_; }
    // Between a successful start() and stop().
    engine::Engine& engine() { return *engine_; }
    long framesRun() const { return frame_; }
    double realTime() const { return realTime_; }
    // The mission being recorded (every mission is, from its start), and the last link made of it.
    const engine::MissionRecording& missionRecording() const { return mission_; }
    const std::string& lastLink() const { return lastLink_; }
    // A link's replay is being watched (and not yet turned into the viewer's own try).
    bool watchingLink() const { return linkFrames_.has_value(); }
    // Every frame of the link's recording has run: the battle stands as the recording ended it
    // (until the next frame, with no input, goes on from there).
    bool linkPlayedOut() const { return linkFrames_ && linkFrames_->done() && !linkEnded_; }
    // The band over a link's replay (or the line of a refused one); null when there is none.
    ReplayBand* band() { return band_.get(); }
    // Why a link given to --replay or --challenge was refused ("" when none was).
    const std::string& linkRefused() const { return linkRefused_; }

private:
    // The link of --replay or --challenge, read; false when the run cannot go on.
    bool readLink();
    // A fresh engine with its store and backends, on its first scene. False when it cannot start.
    bool openEngine(std::shared_ptr<engine::gl::GlRenderer::Prepared> prepared);
    void missionStarted(const std::string& scene);
    bool watchFrame(engine::FrameInput viewer);
    // One engine frame with `in`, recorded; `show`: presented in the window.
    void runFrame(engine::FrameInput in, bool show);
    bool afterFrame();
    void share(engine::ShareRequest request);
    bool tryMission();
    double onGrid(double realDt);
    bool fail(int status, const std::string& message);
    // A file the run writes could not be written: said at once, and the run exits 1.
    void report(const std::string& error);
    void planFrames();
    bool over() const;
    void toggleInspector();
    void closeInspector();
    std::string saveLastMinute();
    void queueUiPresses(const engine::FrameInput& in);
    void present();
    void screenshot();
    void digest();
    void release();

    Options opt_;
    engine::MissionRecording mission_;
    engine::FrameSetting setting_; // what the frame running is given besides its input
    engine::Clock::State clockBefore_;
    bool inFrame_ = false;
    std::optional<engine::Replay> link_;             // --replay or --challenge, read
    std::optional<engine::ReplayFrames> linkFrames_; // while its replay is watched
    bool linkEnded_ = false;
    std::string linkRefused_, lastLink_;
    std::unique_ptr<ReplayBand> band_;
    double gridCarry_ = 0;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<engine::sdl::Window> window_;
    InputFeed feed_;
    std::unique_ptr<engine::Engine> engine_;
    engine::gl::GlRenderer* gl_ = nullptr;
    std::unique_ptr<SceneLocator> locator_;
#ifndef __EMSCRIPTEN__ // a desktop developer's tool: the browser build leaves it out
    std::unique_ptr<engine::imgui::Inspector> inspector_;
#endif
    ProfileReport profile_;
    std::unique_ptr<Story> story_;
    bool started_ = false, done_ = false, rendererWarm_ = false;
    bool realTimeRun_ = false, wasMinimised_ = false;
    long frames_ = 0, frame_ = 0;
    double realTime_ = 0, dt_ = 0;
    int status_ = 0;
    std::string digest_; // --digest's lines so far
    long digested_ = -1;
};

// The native loop: start, frames until the run is over, stop. Returns the exit status.
int runToEnd(Host& host);

} // namespace app
