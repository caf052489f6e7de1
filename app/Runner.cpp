#include "app/Runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "app/PrefsCommand.h"
#include "app/Profile.h"
#include "app/SceneLocator.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputScript.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/World.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/gl/GlRenderer.h"
#include "engine/gl/Screenshot.h"
#include "engine/imgui/Inspector.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/Window.h"
#include "engine/recast/RecastNavigation.h"
#include "engine/sqlite/SqlitePreferences.h"
#include "packs/ads/AdServices.h"

#ifndef SALVO_ASSETS_DIR
#define SALVO_ASSETS_DIR "assets"
#endif

namespace app {
namespace {

constexpr const char* kUsage = R"(usage: salvo [options]
       salvo prefs list | get KEY | set KEY VALUE [--prefs PATH]

options:
  --headless        run with no window, renderer or audio (prints what happens);
                    without a display the game runs headless anyway
  --scene NAME      start at this scene (default: build index 0)
  --frames N        run N frames, then stop
  --seconds S       run S seconds of simulated real time, then stop
  --dt SECONDS      frame time of a headless run (default 1/60); in a window, a
                    fixed frame time instead of the real one
  --seed N          seed of the random source (default 1)
  --prefs PATH      preferences store file (default under $XDG_DATA_HOME/salvo)
  --input FILE      scripted input: timed keys, taps, clicks and holds; or a recorded
                    session, which replays from its own start to its own end
  --record FILE     write the session as an input script that --input replays
  --dump FILE       write the final scene as JSON
  --screenshot FILE write a PNG of the last frame (frame N of --frames N)
  --assets DIR      assets folder
  --ads off|fill=F  advert services off, or the share of advert requests filled (0 to 1)
  --profile         print where each scene's frames spend their time, and their heap allocations

In a window F1 opens the developer inspector.
  --help            this text
)";

struct Options {
    bool headless = false;
    bool profile = false;
    std::string scene;
    std::optional<long> frames;
    std::optional<double> seconds;
    double dt = 1.0 / 60;
    bool dtGiven = false;
    std::uint64_t seed = 1;
    bool seedGiven = false;
    std::string prefs;
    std::string input;
    std::string record;
    std::string dump;
    std::string screenshot;
    std::string assets = SALVO_ASSETS_DIR;
    std::optional<packs::AdsChoice> ads;
};

template <class T>
bool number(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Returns an error text, or "" with the options filled in.
std::string parse(int argc, char** argv, Options& o, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--profile") {
            o.profile = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return "--scene needs a scene name";
        } else if (a == "--frames") {
            long n;
            if (!value(v) || !number(v, n) || n < 0) return "--frames needs a whole number of frames";
            o.frames = n;
        } else if (a == "--seconds") {
            double s;
            if (!value(v) || !number(v, s) || !std::isfinite(s) || s < 0) return "--seconds needs a number of seconds";
            o.seconds = s;
        } else if (a == "--dt") {
            if (!value(v) || !number(v, o.dt) || !std::isfinite(o.dt) || o.dt <= 0 || o.dt > 1)
                return "--dt needs a frame time in seconds (0 to 1)";
            o.dtGiven = true;
        } else if (a == "--seed") {
            if (!value(v) || !number(v, o.seed)) return "--seed needs a whole number";
            o.seedGiven = true;
        } else if (a == "--prefs") {
            if (!value(o.prefs)) return "--prefs needs a file path";
        } else if (a == "--input") {
            if (!value(o.input)) return "--input needs a file path";
        } else if (a == "--record") {
            if (!value(o.record)) return "--record needs a file path";
        } else if (a == "--dump") {
            if (!value(o.dump)) return "--dump needs a file path";
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return "--screenshot needs a file path";
        } else if (a == "--ads") {
            if (!value(v) || !(o.ads = packs::parseAdsArg(v))) return "--ads needs off or fill=F with F from 0 to 1";
        } else if (a == "--assets") {
            if (!value(o.assets)) return "--assets needs a folder";
        } else {
            return "unknown option \"" + a + "\"";
        }
    }
    if (o.frames && o.seconds) return "give --frames or --seconds, not both";
    return {};
}

// Writes what the renderer last drew (call it before the frame is presented).
void shoot(engine::gl::GlRenderer& gl, engine::Vec2 size, const std::string& path, int& status) {
    std::vector<unsigned char> px;
    const int w = int(size.x), h = int(size.y);
    gl.readPixels(w, h, px);
    if (auto err = engine::gl::writePng(path, w, h, px); !err.empty()) {
        std::cerr << "salvo: " << err << "\n";
        status = 1;
        return;
    }
    engine::log::info("screenshot: " + path);
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

// An edit a recorded session made between frames, made again before the same frame.
void applyEdit(engine::Engine& e, const engine::ScriptEdit& x) {
    switch (x.kind) {
    case engine::ScriptEdit::Kind::TimeScale: e.clock().setScale(float(x.amount)); return;
    case engine::ScriptEdit::Kind::Pref: e.prefs().setInt(x.path, x.prefValue); return;
    case engine::ScriptEdit::Kind::Field: {
        engine::SceneObject* o = e.world().findByPath(x.path);
        const engine::ComponentType* type = e.components().find(x.type);
        engine::Component* c = o && type ? o->getComponent(*type) : nullptr;
        std::string err = c ? engine::setFieldText(*c, x.field, x.value) : "no " + x.type + " at \"" + x.path + "\"";
        if (!err.empty()) engine::log::warning("replay: cannot set " + x.type + "." + x.field + ": " + err);
        return;
    }
    }
}

// Keys held by the window or by the script, in Key order, each once.
std::vector<engine::Key> heldUnion(std::vector<engine::Key> a, const std::vector<engine::Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

} // namespace

int runMain(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "prefs")
        return runPrefsCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);

    Options opt;
    bool help = false;
    if (auto err = parse(argc, argv, opt, help); !err.empty()) {
        std::cerr << "salvo: " << err << "\n" << kUsage;
        return 2;
    }
    if (help) {
        std::cout << kUsage;
        return 0;
    }
    std::unique_ptr<engine::sdl::Window> window;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || asked;
    if (!opt.headless && !display && opt.screenshot.empty()) {
        // Nobody could see the game: do not even start the video system.
        engine::log::info("no display: running headless");
        opt.headless = true;
    }
    if (!opt.headless) {
        std::string why;
        window = engine::sdl::Window::open({}, why);
        // SDL falls back to drawing off screen when there is no display. That still takes
        // screenshots; otherwise nobody would see the game, nor be able to close it.
        if (window && window->offscreen() && opt.screenshot.empty() && !(asked && std::string(asked) == "offscreen")) {
            window.reset();
            why = "no display";
        }
        if (window) {
            engine::log::info("window: " + window->description());
        } else {
            engine::log::info(why + ": running headless");
            opt.headless = true;
        }
    }
    if (!opt.screenshot.empty() && opt.headless) {
        std::cerr << "salvo: --screenshot needs a window; there is none on a headless run\n";
        return 2;
    }

    std::optional<engine::ScriptedInput> script;
    engine::ScriptStart start;
    if (!opt.input.empty()) {
        std::ifstream f(opt.input, std::ios::binary);
        if (!f) {
            std::cerr << "salvo: cannot read input script " << opt.input << "\n";
            return 2;
        }
        std::stringstream text;
        text << f.rdbuf();
        try {
            auto events = engine::parseInputScript(text.str(), opt.input);
            start = engine::scriptStart(events);
            script.emplace(std::move(events));
        } catch (const engine::InputScriptError& e) {
            std::cerr << "salvo: " << e.what() << "\n";
            return 2;
        }
    }
    // A replay starts where its recording did; what the command line names still wins.
    if (start.seed && !opt.seedGiven) opt.seed = *start.seed;
    if (start.replay && opt.scene.empty()) opt.scene = start.scene;

    // Exactly the recorded preferences, in memory: watching a replay leaves the saved game alone.
    std::unique_ptr<engine::PreferencesBackend> store =
        start.replay ? engine::makeMemoryPreferences()
                     : engine::openSqlitePreferences(opt.prefs.empty() ? engine::defaultPreferencesPath() : opt.prefs);
    for (const auto& [key, value] : start.prefs) store->set(key, value);
    const auto prefsAtStart = store->all();

    int status = 0;
    {
        // The engine closes the store when it goes, on every way out of this block.
        engine::Engine e(engine::EngineConfig{.seed = opt.seed, .assetsDir = opt.assets, .headless = opt.headless,
                                              .components = {registerGameComponents}});
        e.prefs().setBackend(std::move(store));
        packs::AdServices& ads = packs::AdServices::of(e);
        if (opt.ads) ads.choose(*opt.ads);
        ads.installSimulated();
        // Headless or not, rockets fly under real physics: a headless run is the same game.
        e.setPhysics(engine::makeBulletPhysics());
        e.setNavigation(engine::makeRecastNavigation());
        engine::gl::GlRenderer* gl = nullptr;
        if (window) {
            e.setScreenSize(window->drawableSize());
            std::string why;
            auto r = engine::gl::GlRenderer::create(opt.assets, why);
            if (!r) {
                std::cerr << "salvo: the renderer cannot start: " << why << "\n";
                return 1;
            }
            gl = r.get();
            e.setRenderer(std::move(r));
            // A game in a window is heard too.
            auto audio = engine::openSdlAudio(opt.assets, why);
            if (!audio) engine::log::warning("audio: " + why + "; this run is silent");
            e.setAudio(std::move(audio));
        }
        auto& scenes = e.scenes();
        if (auto err = scenes.loadBuildList(); !err.empty()) {
            std::cerr << "salvo: " << err << "\n";
            return 1;
        }
        std::string err = opt.scene.empty() ? scenes.loadNow(0) : scenes.loadNow(opt.scene);
        if (!err.empty()) {
            std::cerr << "salvo: " << err << "\n";
            return 1;
        }

        // A window runs until it is closed, or for --seconds of real time; a headless run, or
        // one drawn off screen, for 10 seconds unless told otherwise.
        const bool realTimeRun = window && !opt.dtGiven;
        long frames = long(std::ceil(10.0 / opt.dt - 1e-9));
        if (opt.frames) frames = *opt.frames;
        else if (opt.seconds && !realTimeRun) frames = long(std::ceil(*opt.seconds / opt.dt - 1e-9));
        else if (opt.seconds || (window && !window->offscreen()) || (script && script->hasStop()))
            frames = std::numeric_limits<long>::max();

        // A window's session is always kept (a few bytes a frame), so the inspector can save it.
        std::optional<engine::InputRecorder> recorder;
        if (window || !opt.record.empty())
            recorder.emplace(engine::ScriptStart{true, scenes.currentName(), opt.seed, prefsAtStart});
        std::unique_ptr<engine::imgui::Inspector> inspector;
        bool wasMinimised = false, suspendedByReplay = false;
        // A replay with a watch mark runs unseen (not presented, not paced) up to it.
        bool watching = !(script && script->hasWatchMark());
        SceneLocator locator(e);
        double realTime = 0, dt = opt.dt;
        ProfileReport profile;
        e.setProfiling(opt.profile);
        long frame = 0;
        for (; frame < frames && !e.quitRequested(); ++frame) {
            if (realTimeRun && opt.seconds && realTime >= *opt.seconds - 1e-9) break;
            engine::FrameInput in = window ? window->poll(e) : engine::FrameInput{};
            if (window && window->minimised() != wasMinimised) {
                wasMinimised = window->minimised();
                if (recorder) recorder->suspend(wasMinimised);
            }
            if (script) {
                engine::FrameInput s = script->next(realTime, dt, locator);
                const auto& control = script->control();
                if (control.stop) break; // the recorded session ended here
                if (control.dt) dt = *control.dt;
                if (control.screen) e.setScreenSize(*control.screen);
                if (control.suspend) {
                    // As the window does when it is minimised: only what it suspended, it resumes.
                    if (*control.suspend && !e.suspended()) {
                        e.setSuspended(true);
                        suspendedByReplay = true;
                    } else if (!*control.suspend && suspendedByReplay) {
                        e.setSuspended(false);
                        suspendedByReplay = false;
                    }
                    if (recorder) recorder->suspend(*control.suspend);
                }
                for (const auto& edit : control.edits) {
                    applyEdit(e, edit);
                    if (recorder) recorder->edit(edit);
                }
                if (control.watch) watching = true;
                in.keysDown.insert(in.keysDown.end(), s.keysDown.begin(), s.keysDown.end());
                in.keysUp.insert(in.keysUp.end(), s.keysUp.begin(), s.keysUp.end());
                in.keysHeld = heldUnion(std::move(in.keysHeld), s.keysHeld);
                in.pointers.insert(in.pointers.end(), s.pointers.begin(), s.pointers.end());
                in.uiPresses = std::move(s.uiPresses);
                in.wheel += s.wheel;
                in.quitRequested = in.quitRequested || s.quitRequested;
            }
            if (window && std::find(in.keysDown.begin(), in.keysDown.end(), engine::Key::F1) != in.keysDown.end()) {
                if (!inspector) {
                    inspector = std::make_unique<engine::imgui::Inspector>(*window, opt.profile);
                    inspector->onEdit = [&recorder](const engine::ScriptEdit& x) {
                        if (recorder) recorder->edit(x);
                    };
                    inspector->onSaveReplay = [&recorder, &realTime]() -> std::string {
                        if (!recorder) return "nothing is being recorded";
                        const std::string path = "salvo-replay-" + std::to_string(std::time(nullptr)) + ".txt";
                        if (!writeFile(path, recorder->script(realTime, realTime - 60)))
                            return "cannot write " + path;
                        engine::log::info("replay of the last minute: " + path);
                        return "saved " + path;
                    };
                }
                inspector->toggle();
            }
            if (recorder) recorder->frame(realTime, dt, in, e.screenSize());
            for (const auto& p : in.uiPresses)
                if (engine::SceneObject* o = e.world().findByPath(p.path); o && !locator.laidOut(*o))
                    e.queueUiPress(o, p.down);
            const std::uint64_t allocationsBefore = allocationCount ? allocationCount() : 0;
            e.frame(dt, std::move(in));
            if (opt.profile)
                profile.add(scenes.currentName(), e.lastFrameProfile(),
                            allocationCount ? allocationCount() - allocationsBefore : 0);
            realTime += dt;
            if (!window) continue;
            if (inspector) inspector->render(e);
            if (gl && !opt.screenshot.empty() && frame + 1 == frames) shoot(*gl, window->drawableSize(), opt.screenshot, status);
            if (!watching) continue;
            const double real = window->present(e.graphics().frameCap);
            if (window->minimised()) window->waitForEvent(100); // idle while nobody can see the game
            dt = opt.dtGiven ? opt.dt : real;
        }
        if (gl && !opt.screenshot.empty() && frame < frames) {
            // Stopped early: draw the last state again, since a presented frame cannot be read back.
            gl->render(e);
            if (inspector) inspector->render(e);
            shoot(*gl, window->drawableSize(), opt.screenshot, status);
        }
        if (window) {
            const auto& st = window->stats();
            std::ostringstream line;
            line << "window: " << st.frames << " frames, average " << st.averageMs << " ms ("
                 << (st.averageMs > 0 ? 1000.0 / st.averageMs : 0.0) << " fps), slowest " << st.worstMs << " ms";
            engine::log::info(line.str());
        }
        std::ostringstream summary;
        summary << "ran " << frame << " frames (" << realTime << " s, game time " << e.clock().now()
                << " s) ending in scene \"" << scenes.currentName() << "\" with " << e.world().objectCount()
                << " objects";
        engine::log::info(summary.str());
        if (opt.profile) profile.print(std::cout);
        if (!opt.record.empty() && !writeFile(opt.record, recorder->script(realTime))) {
            std::cerr << "salvo: cannot write " << opt.record << "\n";
            status = 1;
        }

        if (!opt.dump.empty()) {
            std::ofstream out(opt.dump, std::ios::binary | std::ios::trunc);
            out << engine::dumpWorld(e.world(), {scenes.currentName(), scenes.currentIndex(), e.clock().frame(),
                                                 e.clock().nowPrecise(), e.clock().scale()})
                << "\n";
            if (!out) {
                std::cerr << "salvo: cannot write " << opt.dump << "\n";
                status = 1;
            }
        }
    }
    return status;
}

} // namespace app
