#pragma once
// The salvo command line: what a run is asked to do.
#include <cstdint>
#include <optional>
#include <string>

#include "packs/ads/AdServices.h"

namespace app {

// The assets folder: an installed game's, else the build's (its source tree's), unless
// --assets names another.
std::string defaultAssetsDir();

struct Options {
    bool headless = false;
    bool profile = false;
    bool story = false;
    std::string scene;
    std::optional<long> frames;
    std::optional<double> seconds;
    // --until: the run ends after the first frame of this scene (in a window, once presented).
    std::string until;
    double dt = 1.0 / 60;
    bool dtGiven = false;
    std::uint64_t seed = 1;
    bool seedGiven = false;
    std::string prefs;
    std::string input;
    std::string record;
    // --replay, --challenge: a link (or a file holding one; --replay also takes a recorded session).
    std::string replay, challenge;
    std::string date; // --date, YYYY-MM-DD; "" for the local date
    std::string shareAddress = "http://localhost:8017/";
    std::string dump;
    // --digest: one line of the state's hash for each frame; --digest-detail: that frame's
    // state item by item as well.
    std::string digest;
    std::optional<long> digestDetail;
    std::string screenshot;
    std::string assets = defaultAssetsDir();
    // The screen: window or headless size in pixels, and its density (0: as the display says).
    int width = 1280, height = 720;
    float dpi = 0;
    // --ads: what the engine's advert services are told before they start.
    std::optional<packs::AdsChoice> ads;
};

// The text of --help, and of a bad command line after its error.
const char* usageText();

// Returns an error text, or "" with the options filled in; `help` is set by --help.
std::string parseOptions(int argc, char** argv, Options& o, bool& help);

} // namespace app
