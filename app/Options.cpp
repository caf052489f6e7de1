#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

#include "engine/input/InputScript.h"
#include "packs/ads/AdServices.h"

#ifndef SALVO_ASSETS_DIR
#define SALVO_ASSETS_DIR "assets"
#endif
#ifndef SALVO_INSTALLED_ASSETS
#define SALVO_INSTALLED_ASSETS "../share/salvo/assets"
#endif

namespace app {
namespace {

constexpr const char* kUsage = R"(usage: salvo [options]
       salvo prefs list | get KEY | set KEY VALUE [--prefs PATH]
       salvo --types     every component's fields and operations, as JSON
       salvo --types=md  the same as Markdown (docs/COMPONENTS.md)

options:
  --headless        run with no window, renderer or audio (prints what happens);
                    without a display the game runs headless anyway
  --scene NAME      start at this scene (default: build index 0)
  --frames N        run N frames (0 to 1000000000), then stop
  --seconds S       run S seconds (0 to 1000000) of simulated real time, then stop
  --until NAME      stop after the first frame of this scene (in a window, once it is shown)
  --dt SECONDS      frame time of a headless run (0.0001 to 1, default 1/60); in a
                    window, a fixed frame time instead of the real one
  --seed N          seed of the random source (default 1)
  --prefs PATH      preferences store file (default under $XDG_DATA_HOME/salvo)
  --input FILE      scripted input: timed keys, taps, clicks, holds and dumps; or a
                    recorded session, which replays from its own start to its own end
  --record FILE     write the session as an input script that --input replays
  --replay LINK     watch a shared replay (a link, a file holding one, or a recorded
                    session), on its own preferences in memory: the saved game is untouched
  --challenge LINK  play a friend's challenge link: their mission, from their start, in memory
  --date YYYY-MM-DD the day the day's mission is chosen by (default: today, local time)
  --share-address URL  the page a shared link opens (default http://localhost:8017/)
  --dump FILE       write the final scene as JSON
  --digest FILE     write a hash of the state (every object's transform and fields, the clock,
                    the random source, as exact bits) at the start of each frame and at the end
  --digest-detail N with --digest, write frame N's state item by item too
  --screenshot FILE write a PNG of the last frame (frame N of --frames N)
  --assets DIR      assets folder
  --size WxH        the screen in pixels (default 1280x720): the window, or a headless run's
  --dpi N           the screen's density in pixels per inch (default: what the display says;
                    none on a headless run), for laying out as a phone of that size would
  --ads SETTINGS    off, or any of fill=F,result=R,latency=S: the share of advert loads
                    filled (0 to 1), how every service video ends (failed, skipped or
                    finished), seconds before a load is answered (0 to 3600)
  --profile         print where each scene's frames spend their time, and their heap allocations
  --story           tell what happens as it happens: shots, hits and their target, cash,
                    the gun's armour, the end of the mission

In a window F1 opens the developer inspector.
  --help            this text
)";

template <class T> bool number(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// The bounds keep every frame count they lead to (seconds / dt) far inside a long.
constexpr long kMaxFrames = 1'000'000'000;
// An input script's times and frame times are held to the same ranges.
constexpr double kMaxSeconds = engine::kMaxScriptSeconds, kMinDt = engine::kMinScriptDt,
                 kMaxDt = engine::kMaxScriptDt;

template <class T> bool within(const std::string& s, T low, T high, T& out) {
    T v{};
    if (!number(s, v)) return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return false;
    if (v < low || v > high) return false;
    out = v;
    return true;
}

} // namespace

// An installed game's assets lie beside its executable (bin/../share/salvo/assets); the
// executable of a build tree uses the source tree's.
std::string defaultAssetsDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed =
            (exe.parent_path() / SALVO_INSTALLED_ASSETS).lexically_normal();
        if (std::filesystem::is_regular_file(installed / "build.json", ec)) return installed.string();
    }
    return SALVO_ASSETS_DIR;
}

const char* usageText() {
    return kUsage;
}

std::string parseOptions(int argc, char** argv, Options& o, bool& help) {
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
        } else if (a == "--story") {
            o.story = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene") {
            if (!value(o.scene) || o.scene.empty()) return "--scene needs a scene name";
        } else if (a == "--until") {
            if (!value(o.until) || o.until.empty()) return "--until needs a scene name";
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v) || !within(v, 0L, kMaxFrames, n))
                return "--frames needs a whole number of frames from 0 to " + std::to_string(kMaxFrames);
            o.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !within(v, 0.0, kMaxSeconds, s))
                return "--seconds needs a number of seconds from 0 to 1000000";
            o.seconds = s;
        } else if (a == "--dt") {
            if (!value(v) || !within(v, kMinDt, kMaxDt, o.dt))
                return "--dt needs a frame time in seconds from 0.0001 to 1";
            o.dtGiven = true;
        } else if (a == "--seed") {
            if (!value(v) || !number(v, o.seed))
                return "--seed needs a whole number from 0 to 18446744073709551615";
            o.seedGiven = true;
        } else if (a == "--prefs") {
            if (!value(o.prefs) || o.prefs.empty()) return "--prefs needs a file path";
        } else if (a == "--input") {
            if (!value(o.input) || o.input.empty()) return "--input needs a file path";
        } else if (a == "--replay" || a == "--challenge") {
            if (!value(v) || v.empty()) return a + " needs a link or a file holding one";
            (a == "--replay" ? o.replay : o.challenge) = v;
        } else if (a == "--date") {
            int y = 0, m = 0, d = 0;
            if (!value(o.date) || o.date.size() != 10 || o.date[4] != '-' || o.date[7] != '-' ||
                !number(o.date.substr(0, 4), y) || !number(o.date.substr(5, 2), m) ||
                !number(o.date.substr(8, 2), d) || m < 1 || m > 12 || d < 1 || d > 31)
                return "--date needs a date as YYYY-MM-DD";
        } else if (a == "--share-address") {
            if (!value(o.shareAddress) || o.shareAddress.find("://") == std::string::npos)
                return "--share-address needs an address such as https://host/page/";
        } else if (a == "--record") {
            if (!value(o.record) || o.record.empty()) return "--record needs a file path";
        } else if (a == "--dump") {
            if (!value(o.dump) || o.dump.empty()) return "--dump needs a file path";
        } else if (a == "--digest") {
            if (!value(o.digest) || o.digest.empty()) return "--digest needs a file path";
        } else if (a == "--digest-detail") {
            long n = 0;
            if (!value(v) || !within(v, 0L, kMaxFrames, n))
                return "--digest-detail needs a frame number from 0 to " + std::to_string(kMaxFrames);
            o.digestDetail = n;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return "--screenshot needs a file path";
        } else if (a == "--ads") {
            if (!value(v) || !(o.ads = packs::parseAdsArg(v)))
                return "--ads needs off, or fill=F,result=R,latency=S (any of them, each once): F from 0 to "
                       "1, R "
                       "failed, skipped or finished, S seconds from 0 to 3600";
        } else if (a == "--size") {
            const auto x = value(v) ? v.find('x') : std::string::npos;
            if (x == std::string::npos || !number(v.substr(0, x), o.width) ||
                !number(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 ||
                o.width > engine::kMaxScriptScreen || o.height > engine::kMaxScriptScreen)
                return "--size needs WIDTHxHEIGHT in pixels, each from 64 to 16384";
        } else if (a == "--dpi") {
            if (!value(v) || !within(v, 50.0f, 2000.0f, o.dpi))
                return "--dpi needs a density from 50 to 2000 pixels per inch";
        } else if (a == "--assets") {
            if (!value(o.assets) || o.assets.empty()) return "--assets needs a folder";
        } else {
            return "unknown option \"" + a + "\"";
        }
    }
    if (o.frames && o.seconds) return "give --frames or --seconds, not both";
    if (o.digestDetail && o.digest.empty()) return "--digest-detail needs --digest";
    if (!o.replay.empty() + !o.challenge.empty() + !o.input.empty() > 1)
        return "give one of --replay, --challenge and --input";
    return {};
}

} // namespace app
