#include "app/Host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <future>
#include <limits>

#include "app/Backends.h"
#include "app/GameEngine.h"
#include "app/Outputs.h"
#include "app/SceneLocator.h"
#include "app/Story.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Printable.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#ifndef __EMSCRIPTEN__
#include "engine/imgui/Inspector.h"
#endif
#include "engine/input/InputScript.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/StateDigest.h"
#include "engine/sdl/Window.h"

namespace app {

Host::Host(Options options, std::ostream& out, std::ostream& err)
    : opt_(std::move(options)), out_(out), err_(err), dt_(opt_.dt) {}

Host::~Host() {
    release();
}

bool Host::start() {
    // The input first: a bad one is refused before anything else is said or opened.
    if (!opt_.input.empty())
        if (auto err = feed_.load(opt_.input); !err.empty()) return fail(2, err);
    // The renderer's start-up work that needs no GL is done while the window and its context
    // open (the driver's libraries take most of that time to load).
    std::future<std::shared_ptr<engine::gl::GlRenderer::Prepared>> prepared;
#ifndef __EMSCRIPTEN__
    if (!opt_.headless) prepared = std::async(std::launch::async, engine::gl::GlRenderer::prepare);
#endif
    if (auto err = chooseWindow(opt_, window_); !err.empty()) return fail(2, err);
    // A replay starts where its recording did; what the command line names still wins.
    const engine::ScriptStart& from = feed_.start();
    if (from.seed && !opt_.seedGiven) opt_.seed = *from.seed;
    if (from.replay && opt_.scene.empty()) opt_.scene = from.scene;
    auto platform = choosePlatform(window_.get());
    auto store = openPreferences(opt_, from, platform->folders());
    const auto prefsAtStart = store->all();

    engine_ = makeGameEngine({.config = {.seed = opt_.seed,
                                         .assetsDir = opt_.assets,
                                         .screenSize = {float(opt_.width), float(opt_.height)},
                                         .dpi = opt_.dpi > 0 ? opt_.dpi
                                                : window_    ? window_->displayDpi()
                                                             : 0},
                              .platform = std::move(platform),
                              .prefs = std::move(store),
                              .ads = opt_.ads});
    if (auto err = installBackends(*engine_, window_.get(), opt_.assets, gl_,
                                   window_ && prepared.valid() ? prepared.get() : nullptr);
        !err.empty())
        return fail(1, err);
    auto& scenes = engine_->scenes();
    if (auto err = scenes.loadBuildList(); !err.empty()) return fail(1, err);
    // A name that is no scene is a bad value (2); a scene that cannot be loaded, a broken game (1).
    if (!opt_.scene.empty() && scenes.buildIndexOf(opt_.scene) < 0)
        return fail(2, "no scene named \"" + opt_.scene + "\"");
    if (auto err = opt_.scene.empty() ? scenes.loadNow(0) : scenes.loadNow(opt_.scene); !err.empty())
        return fail(1, err);

    planFrames();
    // A window's session is always kept (a few bytes a frame), so the inspector can save it.
    if (window_ || !opt_.record.empty()) feed_.record({true, scenes.currentName(), opt_.seed, prefsAtStart});
    locator_ = std::make_unique<SceneLocator>(*engine_);
    engine_->setProfiling(opt_.profile);
    if (opt_.story) story_ = std::make_unique<Story>();
    started_ = true;
    return true;
}

void Host::reopenPreferences() {
    setGameStore(*engine_, openPreferences(opt_, feed_.start(), engine_->platform().folders()));
}

bool Host::fail(int status, const std::string& message) {
    // One line whatever a name in it holds.
    err_ << "salvo: " << engine::printable(message) << "\n";
    status_ = status;
    release();
    return false;
}

void Host::planFrames() {
    // A window runs until it is closed, or for --seconds of real time; a headless run, or
    // one drawn off screen, for 10 seconds unless told otherwise.
    realTimeRun_ = window_ && !opt_.dtGiven;
    frames_ = long(std::ceil(10.0 / opt_.dt - 1e-9));
    if (opt_.frames)
        frames_ = *opt_.frames;
    else if (opt_.seconds && !realTimeRun_)
        frames_ = long(std::ceil(*opt_.seconds / opt_.dt - 1e-9));
    else if (opt_.seconds || (window_ && !window_->offscreen()) || feed_.endsTheRun())
        frames_ = std::numeric_limits<long>::max();
}

bool Host::over() const {
    if (frame_ >= frames_ || engine_->quitRequested()) return true;
    return realTimeRun_ && opt_.seconds && realTime_ >= *opt_.seconds - 1e-9;
}

bool Host::frame() {
    if (!started_ || done_ || over()) return !(done_ = true);
    digest();
    engine::FrameInput in = window_ ? window_->poll(*engine_) : engine::FrameInput{};
    if (window_ && window_->minimised() != wasMinimised_) {
        wasMinimised_ = window_->minimised();
        feed_.windowSuspended(wasMinimised_);
    }
    // The recorded session ended here.
    const bool goesOn = feed_.next(*engine_, *locator_, realTime_, dt_, in);
    for (const auto& err : feed_.takeFailures()) report(err);
    if (!goesOn) return !(done_ = true);
    if (window_ && std::find(in.keysDown.begin(), in.keysDown.end(), engine::Key::F1) != in.keysDown.end())
        toggleInspector();
    feed_.recordFrame(realTime_, dt_, in, engine_->screenSize());
    queueUiPresses(in);

    const std::uint64_t allocationsBefore = allocationCount ? allocationCount() : 0,
                        driverBefore = driverAllocationCount ? driverAllocationCount() : 0;
    engine_->frame(dt_, std::move(in));
    if (opt_.profile)
        profile_.add(engine_->scenes().currentName(), engine_->lastFrameProfile(),
                     allocationCount ? allocationCount() - allocationsBefore : 0,
                     driverAllocationCount ? driverAllocationCount() - driverBefore : 0);
    realTime_ += dt_;
    ++frame_;
    if (story_) story_->frame(*engine_, realTime_);
    if (window_) present();
    if (opt_.profile) profile_.sampleHeap();
    if (opt_.profile && gl_) {
        const engine::gl::TextureMemory t = gl_->textureMemory();
        profile_.textures(t.count, t.bytes);
    }
    if (gl_ && !rendererWarm_ && !engine_->scenes().asyncLoad() && !engine::Camera::main(engine_->world())) {
        warmUpRenderer(*gl_, *engine_);
        rendererWarm_ = true;
    }
    if (!opt_.until.empty() && engine_->scenes().currentName() == opt_.until) {
        // Read by the launch measurement, which started the process by the same clock.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        engine::log::info("until: \"" + opt_.until + "\" reached at steady clock " +
                          std::to_string(std::chrono::duration<double, std::milli>(now).count()) + " ms");
        return !(done_ = true);
    }
    return !over();
}

void Host::queueUiPresses(const engine::FrameInput& in) {
    // Elements a canvas lays out were clicked where they are; the rest are pressed directly.
    for (const auto& p : in.uiPresses)
        if (engine::SceneObject* o = engine_->world().findByPath(p.path); o && !locator_->laidOut(*o))
            engine_->queueUiPress(o, p.down);
}

void Host::toggleInspector() {
#ifndef __EMSCRIPTEN__
    if (!inspector_) {
        inspector_ = std::make_unique<engine::imgui::Inspector>(*window_, opt_.profile);
        inspector_->onEdit = [this](const engine::ScriptEdit& x) {
            if (auto* r = feed_.recorder()) r->edit(x);
        };
        inspector_->onSaveReplay = [this] { return saveLastMinute(); };
    }
    inspector_->toggle();
#endif
}

std::string Host::saveLastMinute() {
    auto* recorder = feed_.recorder();
    if (!recorder) return "nothing is being recorded";
    const std::string path = "salvo-replay-" + std::to_string(std::time(nullptr)) + ".txt";
    if (auto err = engine::files::writeAtomic(path, recorder->script(realTime_, realTime_ - 60));
        !err.empty())
        return err;
    engine::log::info("replay of the last minute: " + path);
    return "saved " + path;
}

void Host::present() {
    DriverScope driver;
#ifndef __EMSCRIPTEN__
    if (inspector_) inspector_->render(*engine_);
#endif
    if (gl_ && !opt_.screenshot.empty() && frame_ == frames_) screenshot();
    if (!feed_.watching()) return;
    // A frame followed by a scene load's work is not held to the cap: the player is waiting for
    // the next screen (the boot's loading bar, the splash's end), not watching a steady pace.
    const double real = window_->present(engine_->scenes().loading() ? 0 : engine_->graphics().frameCap);
    if (window_->minimised()) window_->waitForEvent(100); // idle while nobody can see the game
    // A stall (or a frame quicker than any replay may take) is held to the frame times a script
    // may give, so the session recorded from it plays back.
    dt_ = opt_.dtGiven ? opt_.dt : std::clamp(real, engine::kMinScriptDt, engine::kMaxScriptDt);
}

void Host::screenshot() {
    if (auto err = writeScreenshot(*gl_, window_->drawableSize(), opt_.screenshot); !err.empty()) report(err);
}

void Host::digest() {
    if (opt_.digest.empty() || digested_ == frame_) return; // a run that ends where it began a frame
    digested_ = frame_;
    char hash[24];
    std::snprintf(hash, sizeof hash, " %016llx\n",
                  static_cast<unsigned long long>(engine::stateHash(*engine_)));
    digest_ += std::to_string(frame_) + hash;
    if (opt_.digestDetail == frame_) digest_ += engine::stateLines(*engine_);
}

void Host::report(const std::string& error) {
    err_ << "salvo: " << engine::printable(error) << "\n";
    status_ = 1;
}

int Host::stop() {
    if (!started_) return status_;
    if (gl_ && !opt_.screenshot.empty() && frame_ < frames_) {
        // Stopped early: draw the last state again, since a presented frame cannot be read back.
        gl_->render(*engine_);
#ifndef __EMSCRIPTEN__
        if (inspector_) inspector_->render(*engine_);
#endif
        screenshot();
    }
    if (window_) logWindowStats(window_->stats());
    logSummary(*engine_, frame_, realTime_);
    if (opt_.profile) profile_.print(out_);
    if (!opt_.record.empty())
        if (auto err = engine::files::writeAtomic(opt_.record, feed_.recorder()->script(realTime_));
            !err.empty())
            report(err);
    if (!opt_.dump.empty())
        if (auto err = writeDump(*engine_, opt_.dump); !err.empty()) report(err);
    if (!opt_.digest.empty()) {
        digest(); // the state the run ends in
        if (auto err = engine::files::writeAtomic(opt_.digest, digest_); !err.empty()) report(err);
    }
    // A save that failed in the last seconds has had no retry yet: this is its last one.
    if (engine::Preferences& prefs = engine_->prefs(); !prefs.saveBeforeExit())
        report("progress could not be saved: " + prefs.backend().lastError());
    release();
    return status_;
}

void Host::release() {
    // The inspector and renderer draw into the window's context: both go before the window.
    started_ = false;
#ifndef __EMSCRIPTEN__
    inspector_.reset();
#endif
    locator_.reset();
    engine_.reset();
    gl_ = nullptr;
}

int runToEnd(Host& host) {
    if (!host.start()) return host.status();
    while (host.frame()) {
    }
    return host.stop();
}

} // namespace app
