#include "app/Runner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/PrefsCommand.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/SceneDump.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/sqlite/SqlitePreferences.h"

#ifndef SALVO_ASSETS_DIR
#define SALVO_ASSETS_DIR "assets"
#endif

namespace app {
namespace {

constexpr const char* kUsage = R"(usage: salvo [options]
       salvo prefs list | get KEY | set KEY VALUE [--prefs PATH]

options:
  --headless        run with no window, renderer or audio (prints what happens)
  --scene NAME      start at this scene (default: build index 0)
  --frames N        run N frames, then stop
  --seconds S       run S seconds of simulated real time, then stop
  --dt SECONDS      frame time of a headless run (default 1/60)
  --seed N          seed of the random source (default 1)
  --prefs PATH      preferences store file (default under $XDG_DATA_HOME/salvo)
  --input FILE      scripted input: timed keys, taps, clicks and holds
  --dump FILE       write the final scene as JSON
  --assets DIR      assets folder
  --help            this text
)";

struct Options {
    bool headless = false;
    std::string scene;
    std::optional<long> frames;
    std::optional<double> seconds;
    double dt = 1.0 / 60;
    std::uint64_t seed = 1;
    std::string prefs;
    std::string input;
    std::string dump;
    std::string assets = SALVO_ASSETS_DIR;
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
        } else if (a == "--seed") {
            if (!value(v) || !number(v, o.seed)) return "--seed needs a whole number";
        } else if (a == "--prefs") {
            if (!value(o.prefs)) return "--prefs needs a file path";
        } else if (a == "--input") {
            if (!value(o.input)) return "--input needs a file path";
        } else if (a == "--dump") {
            if (!value(o.dump)) return "--dump needs a file path";
        } else if (a == "--assets") {
            if (!value(o.assets)) return "--assets needs a folder";
        } else {
            return "unknown option \"" + a + "\"";
        }
    }
    if (o.frames && o.seconds) return "give --frames or --seconds, not both";
    return {};
}

// Scripted clicks name UI elements by scene path. With no layout on a headless run the
// element is pressed directly; the point is only for the pointer events.
class SceneLocator final : public engine::UiLocator {
public:
    explicit SceneLocator(engine::Engine& e) : engine_(e) {}
    std::optional<engine::Vec2> screenPointOf(std::string_view path) const override {
        if (!engine_.world().findByPath(path)) return std::nullopt;
        return engine_.screenSize() * 0.5f;
    }

private:
    engine::Engine& engine_;
};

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
    if (!opt.headless) {
        engine::log::info("no window backend in this build: running headless");
        opt.headless = true;
    }

    std::optional<engine::ScriptedInput> script;
    if (!opt.input.empty()) {
        std::ifstream f(opt.input, std::ios::binary);
        if (!f) {
            std::cerr << "salvo: cannot read input script " << opt.input << "\n";
            return 2;
        }
        std::stringstream text;
        text << f.rdbuf();
        try {
            script.emplace(engine::parseInputScript(text.str(), opt.input));
        } catch (const engine::InputScriptError& e) {
            std::cerr << "salvo: " << e.what() << "\n";
            return 2;
        }
    }

    engine::Preferences::install(
        engine::openSqlitePreferences(opt.prefs.empty() ? engine::defaultPreferencesPath() : opt.prefs));

    int status = 0;
    {
        engine::Engine e(engine::EngineConfig{.seed = opt.seed, .assetsDir = opt.assets, .headless = opt.headless});
        auto& scenes = e.scenes();
        if (auto err = scenes.loadBuildList(); !err.empty()) {
            std::cerr << "salvo: " << err << "\n";
            engine::Preferences::close();
            return 1;
        }
        std::string err = opt.scene.empty() ? scenes.loadNow(0) : scenes.loadNow(opt.scene);
        if (!err.empty()) {
            std::cerr << "salvo: " << err << "\n";
            engine::Preferences::close();
            return 1;
        }

        const long frames = opt.frames ? *opt.frames
                          : opt.seconds ? long(std::ceil(*opt.seconds / opt.dt - 1e-9))
                                        : long(std::ceil(10.0 / opt.dt - 1e-9));
        SceneLocator locator(e);
        double realTime = 0;
        long frame = 0;
        for (; frame < frames && !e.quitRequested(); ++frame) {
            engine::FrameInput in = script ? script->next(realTime, opt.dt, locator) : engine::FrameInput{};
            for (const auto& p : in.uiPresses)
                if (engine::SceneObject* o = e.world().findByPath(p.path)) e.queueUiPress(o, p.down);
            e.frame(opt.dt, std::move(in));
            realTime += opt.dt;
        }
        std::ostringstream summary;
        summary << "ran " << frame << " frames (" << realTime << " s, game time " << e.clock().now()
                << " s) ending in scene \"" << scenes.currentName() << "\" with " << e.world().objectCount()
                << " objects";
        engine::log::info(summary.str());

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
    engine::Preferences::close();
    return status;
}

} // namespace app
