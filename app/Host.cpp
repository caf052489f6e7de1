#include "app/Host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <future>
#include <limits>

#include "app/Backends.h"
#include "app/BuildId.h"
#include "app/GameEngine.h"
#include "app/Outputs.h"
#include "app/ReplayBand.h"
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
#include "engine/input/MissionRecording.h"
#include "engine/input/ReplayLink.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/StateDigest.h"
#include "engine/sdl/Window.h"
#include "engine/ui/Overlay.h"
#include "flow/Missions.h"

namespace app {

// dt_ reads opt_, not the parameter, which has been moved from by then. This relies on opt_ being
// declared before dt_ in the class.
Host::Host(Options options, std::ostream& out, std::ostream& err)
    : opt_(std::move(options)), out_(out), err_(err), dt_(opt_.dt) {}

Host::~Host() {
    release();
}

namespace {

// The scenes the mission select loads: each is recorded from its start, to be shared.
bool isMission(const std::string& scene) {
    return scene.rfind("rocketsScene", 0) == 0;
}

std::string localDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool looksLikeLink(std::string_view text) {
    return text.find("#r=") != std::string_view::npos || text.find("#c=") != std::string_view::npos ||
           text.rfind("r=", 0) == 0 || text.rfind("c=", 0) == 0;
}

} // namespace

ReplaySource readReplaySource(const std::string& arg) {
    if (looksLikeLink(arg) && arg.find('\n') == std::string::npos) return {.link = arg};
    std::string text;
    if (auto err = engine::files::read(arg, text); !err.empty()) return {.error = "replay " + err};
    // A file holding a link (what a share printed), else an input script.
    const auto first = text.find_first_not_of(" \t\r\n");
    const std::string_view body =
        first == std::string::npos ? std::string_view() : std::string_view(text).substr(first);
    if (looksLikeLink(body.substr(0, body.find_first_of("\r\n"))))
        return {.link = std::string(body.substr(0, body.find_first_of(" \t\r\n")))};
    return {.script = arg};
}

bool Host::readLink() {
    const bool challenge = !opt_.challenge.empty();
    const ReplaySource source = readReplaySource(challenge ? opt_.challenge : opt_.replay);
    if (!source.error.empty()) return fail(2, source.error);
    if (!source.script.empty()) {
        if (challenge) return fail(2, "--challenge needs a link, not an input script");
        opt_.input = source.script;
        return true;
    }
    engine::LinkReading read = engine::readReplayLink(source.link, buildId());
    if (read.replay) {
        link_ = std::move(read.replay);
        if (challenge) link_->kind = engine::ShareKind::Challenge;
        // Laid out as the recording was: a pixel of its screen is a pixel of the window.
        opt_.width = int(link_->start.screen.x);
        opt_.height = int(link_->start.screen.y);
        return true;
    }
    linkRefused_ = read.error;
    return true;
}

bool Host::start() {
    if (!opt_.replay.empty() || !opt_.challenge.empty())
        if (!readLink()) return false;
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
    // A refused link ends a tool's run; a player gets the line over the menu.
    if (!linkRefused_.empty()) {
        if (!window_) return fail(2, linkRefused_);
        err_ << "salvo: " << engine::printable(linkRefused_) << "\n";
    }
    // A replay starts where its recording did; what the command line names still wins.
    const engine::ScriptStart& from = feed_.start();
    if (from.seed && !opt_.seedGiven) opt_.seed = *from.seed;
    if (from.replay && opt_.scene.empty()) opt_.scene = from.scene;
    if (!openEngine(window_ && prepared.valid() ? prepared.get() : nullptr)) return false;
    planFrames();
    if (opt_.story) story_ = std::make_unique<Story>();
    started_ = true;
    return true;
}

bool Host::openEngine(std::shared_ptr<engine::gl::GlRenderer::Prepared> prepared) {
    const engine::ScriptStart& from = feed_.start();
    auto platform = choosePlatform(window_.get());
    // A link's battle runs on the sender's preferences, in memory, with no adverts.
    std::unique_ptr<engine::PreferencesBackend> store;
    if (link_) {
        store = engine::makeMemoryPreferences();
        for (const auto& [key, value] : link_->start.prefs) store->set(key, value);
    } else {
        store = openPreferences(opt_, from, platform->folders());
    }
    const auto prefsAtStart = store->all();
    const float dpi = link_ && link_->start.dpi > 0 ? link_->start.dpi
                      : opt_.dpi > 0                ? opt_.dpi
                      : window_                     ? window_->displayDpi()
                                                    : 0;
    engine_ = makeGameEngine({.config = {.seed = opt_.seed,
                                         .assetsDir = opt_.assets,
                                         .screenSize = {float(opt_.width), float(opt_.height)},
                                         .dpi = dpi},
                              .platform = std::move(platform),
                              .prefs = std::move(store),
                              .ads = link_ ? std::optional(packs::AdsChoice{.off = true}) : opt_.ads});
    if (auto err = installBackends(*engine_, window_.get(), opt_.assets, gl_, std::move(prepared));
        !err.empty())
        return fail(1, err);
    auto& scenes = engine_->scenes();
    if (auto err = scenes.loadBuildList(); !err.empty()) return fail(1, err);
    std::string scene = opt_.scene;
    if (link_ && scenes.buildIndexOf(link_->start.scene) < 0) {
        linkRefused_ = engine::linkerror::noMission(link_->start.scene);
        if (!window_) return fail(2, linkRefused_);
        err_ << "salvo: " << engine::printable(linkRefused_) << "\n";
        link_.reset();
    }
    engine::Sharing& sharing = engine_->sharing();
    sharing.setToday(opt_.date.empty() ? localDate() : opt_.date);
    if (link_) {
        const engine::ReplayStart& start = link_->start;
        scene = start.scene;
        // As the recorded engine stood as the mission started: its random source, its clock
        // (a replay's frame and time are the recording's), its screen.
        engine_->random().setState(start.random);
        engine_->clock().setState(start.clock);
        engine_->setScreenSize(start.screen);
        engine_->setSafeArea(start.safeArea);
        engine_->setReservedArea(start.reservedArea);
        const bool watch = link_->kind == engine::ShareKind::Replay && !linkEnded_;
        sharing.setSession({.kind = watch ? engine::SessionKind::Replay : engine::SessionKind::Challenge,
                            .mission = start.scene,
                            .toBeat = link_->score});
        if (watch) linkFrames_.emplace(link_->frames, start);
    }
    scenes.onSceneStart = [this](const std::string& name) { missionStarted(name); };
    // A name that is no scene is a bad value (2); a scene that cannot be loaded, a broken game (1).
    if (!scene.empty() && scenes.buildIndexOf(scene) < 0) return fail(2, "no scene named \"" + scene + "\"");
    if (auto err = scene.empty() ? scenes.loadNow(0) : scenes.loadNow(scene); !err.empty())
        return fail(1, err);

    // A window's session is always kept (a few bytes a frame), so the inspector can save it.
    if (window_ || !opt_.record.empty()) feed_.record({true, scenes.currentName(), opt_.seed, prefsAtStart});
    feed_.alsoRecordInto(&mission_);
    locator_ = std::make_unique<SceneLocator>(*engine_);
    engine_->setProfiling(opt_.profile);
    if (linkFrames_ || !linkRefused_.empty()) {
        band_ = std::make_unique<ReplayBand>(*engine_, linkFrames_ ? "" : linkRefused_);
        engine_->addOverlay(band_.get());
    }
    return true;
}

void Host::missionStarted(const std::string& scene) {
    if (!isMission(scene)) {
        mission_.clear();
        return;
    }
    // Inside a frame, the clock has begun it already: the replay's first frame begins it again.
    mission_.begin({.scene = scene,
                    .random = engine_->random().state(),
                    .clock = inFrame_ ? clockBefore_ : engine_->clock().state(),
                    .screen = engine_->screenSize(),
                    .safeArea = engine_->safeArea(),
                    .reservedArea = engine_->reservedArea(),
                    .dpi = engine_->dpi(),
                    .prefs = engine_->prefs().backend().all()});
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
    else if (opt_.seconds || (window_ && !window_->offscreen()) || feed_.endsTheRun() || linkFrames_)
        frames_ = std::numeric_limits<long>::max();
}

bool Host::over() const {
    if (frame_ >= frames_ || engine_->quitRequested()) return true;
    // realTime_ is a sum of frame times and can land just short of the limit; the tolerance avoids
    // one frame too many.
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
    if (linkFrames_) {
        if (!watchFrame(std::move(in))) return !(done_ = true);
    } else {
        // The recorded session ended here.
        const bool goesOn = feed_.next(*engine_, *locator_, realTime_, dt_, in);
        for (const auto& err : feed_.takeFailures()) report(err);
        if (!goesOn) return !(done_ = true);
        if (window_ &&
            std::find(in.keysDown.begin(), in.keysDown.end(), engine::Key::F1) != in.keysDown.end())
            toggleInspector();
        feed_.recordFrame(realTime_, dt_, in, engine_->screenSize());
        queueUiPresses(in);
        runFrame(std::move(in), true);
    }
    return afterFrame();
}

bool Host::watchFrame(engine::FrameInput viewer) {
    // The viewer's own input reaches the band, never the battle.
    band_->viewerInput(*engine_, viewer);
    if (band_->paused() || (window_ && window_->minimised())) {
        // Drawn, and nothing the battle sees changes: a suspended frame runs no component and no time.
        const bool was = engine_->suspended();
        engine_->setSuspended(true);
        engine_->frame(0, {});
        engine_->setSuspended(was);
        realTime_ += dt_;
        ++frame_;
        if (window_) present();
        return true;
    }
    const int speed = linkEnded_ ? 1 : std::clamp(engine_->sharing().replaySpeed(), 1, 8);
    for (int i = 0; i < speed; ++i) {
        engine::ReplayFrame f;
        if (!linkEnded_ && !linkFrames_->next(f)) {
            linkEnded_ = true;
            band_->setEnded(true);
            // A tool's run ends with the recording, so its dump is the recording's end.
            if (!window_ && !opt_.frames && !opt_.seconds) return false;
        }
        if (linkEnded_) {
            // The game goes on as the recording left it, its end dialog showing, and the viewer
            // may use it now: what falls on the band stays the band's.
            engine_->setSuspended(false);
            std::erase_if(viewer.pointers,
                          [&](const engine::PointerEvent& p) { return band_->covers(p.position); });
            runFrame(std::move(viewer), true);
            break;
        }
        engine_->setScreenSize(f.setting.screen);
        engine_->setSafeArea(f.setting.safeArea);
        engine_->setReservedArea(f.setting.reservedArea);
        engine_->setSuspended(f.setting.suspended);
        for (const auto& edit : f.edits) applyScriptEdit(*engine_, edit);
        dt_ = f.setting.dt;
        queueUiPresses(f.input);
        // At a speed-up only the last of the frames is shown, and a call ends with the
        // recording's last frame, so the recording's end is seen as it stands.
        const bool last = linkFrames_->done();
        runFrame(std::move(f.input), i + 1 == speed || last);
        if (last) break;
    }
    return true;
}

void Host::runFrame(engine::FrameInput in, bool show) {
    const std::uint64_t allocationsBefore = allocationCount ? allocationCount() : 0,
                        driverBefore = driverAllocationCount ? driverAllocationCount() : 0;
    setting_ = {.dt = dt_,
                .screen = engine_->screenSize(),
                .safeArea = engine_->safeArea(),
                .reservedArea = engine_->reservedArea(),
                .suspended = engine_->suspended()};
    clockBefore_ = engine_->clock().state();
    inFrame_ = true;
    engine_->frame(dt_, std::move(in));
    inFrame_ = false;
    // What the frame was given, as the engine kept it (the touches the guard let through).
    mission_.frame(setting_, engine_->input().frame());
    if (opt_.profile)
        profile_.add(engine_->scenes().currentName(), engine_->lastFrameProfile(),
                     allocationCount ? allocationCount() - allocationsBefore : 0,
                     driverAllocationCount ? driverAllocationCount() - driverBefore : 0);
    realTime_ += dt_;
    ++frame_;
    if (story_) story_->frame(*engine_, realTime_);
    if (window_ && show) present();
}

bool Host::afterFrame() {
    engine::Sharing& sharing = engine_->sharing();
    if (auto request = sharing.takeRequest()) {
        // A replay being watched shares nothing: its presses are the sender's.
        if (!linkFrames_) share(std::move(*request));
    }
    if (auto outcome = engine_->platform().takeShareOutcome()) sharing.setOutcome(*outcome);
    if (sharing.takeTryMission() && link_) return tryMission();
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

void Host::share(engine::ShareRequest request) {
    engine::Sharing& sharing = engine_->sharing();
    if (!mission_.active()) return sharing.setOutcome("There is no mission to share");
    if (mission_.full())
        return sharing.setOutcome("This mission ran past " +
                                  std::to_string(int(engine::MissionRecording::kMaxSeconds / 60)) +
                                  " minutes: it can no longer be shared from its start");
    engine::Replay replay{.kind = request.kind,
                          .build = std::string(buildId()),
                          .start = mission_.start(),
                          .score = std::move(request.score),
                          .frames = mission_.frames()};
    if (replay.score.mission.empty()) replay.score.mission = replay.start.scene;
    const std::string page = engine_->platform().pageAddress();
    std::string link = engine::makeReplayLink(replay, page.empty() ? opt_.shareAddress : page);
    if (link.size() > engine::kMaxLinkChars)
        return sharing.setOutcome("This mission is too long to share as a link");
    engine::log::info("share: a link of " + std::to_string(link.size()) + " characters");
    lastLink_ = link;
    engine_->platform().share(link);
}

bool Host::tryMission() {
    // The viewer's own try: a fresh engine on the same start, the replay's result to beat.
    link_->kind = engine::ShareKind::Challenge;
    linkFrames_.reset();
    linkEnded_ = false;
    if (band_) engine_->removeOverlay(band_.get());
    band_.reset();
    closeInspector();
    locator_.reset();
    engine_.reset();
    gl_ = nullptr;
    rendererWarm_ = false;
    dt_ = opt_.dtGiven ? opt_.dt : dt_;
    if (!openEngine(nullptr)) return !(done_ = true);
    return !over();
}

// A press whose path matches no object in the world is skipped.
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
            mission_.edit(x);
        };
        inspector_->onSaveReplay = [this] { return saveLastMinute(); };
    }
    inspector_->toggle();
#endif
}

void Host::closeInspector() {
#ifndef __EMSCRIPTEN__
    inspector_.reset();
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
    dt_ = opt_.dtGiven ? opt_.dt : onGrid(real);
}

double Host::onGrid(double real) {
    // A window's frame times put on a grid of 1/120 s, what was left over carried into the next:
    // game time keeps to real time, and a steady display gives one repeated value, which a
    // replay link packs into almost nothing (real times differ in every bit, every frame).
    // k / 120.0 exactly, as the recording spells it in one byte.
    constexpr double kSteps = 120;
    const double want = std::clamp(real, engine::kMinScriptDt, engine::kMaxScriptDt) + gridCarry_;
    const double dt = std::clamp(std::round(want * kSteps), 1.0, kSteps) / kSteps;
    gridCarry_ = std::clamp(want - dt, -1 / kSteps, 1 / kSteps);
    return dt;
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
    if (band_ && engine_) engine_->removeOverlay(band_.get());
    band_.reset();
    closeInspector();
    locator_.reset();
    engine_.reset();
    gl_ = nullptr;
}

// A failed start has already released what it made, so only its status is left to return.
int runToEnd(Host& host) {
    if (!host.start()) return host.status();
    while (host.frame()) {
    }
    return host.stop();
}

} // namespace app
