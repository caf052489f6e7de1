#include "packs/ads/AdServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "packs/ads/SimulatedAdvertSdk.h"
#include "packs/ads/SimulatedVideoAdService.h"

namespace packs {
namespace {

struct State {
    std::unique_ptr<AdvertSdk> sdk;
    std::unique_ptr<VideoAdService> video;
    AdSettings settings;
    bool off = false;
    std::optional<float> fillFromCommandLine, latencyFromCommandLine;
};

// A whole decimal in [lo, hi], nothing else.
std::optional<double> parseNumber(std::string_view text, double lo, double hi) {
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) || v < lo ||
        v > hi)
        return std::nullopt;
    return v;
}

State& state() {
    static State s;
    return s;
}

} // namespace

AdvertSdk* AdServices::sdk() {
    return state().sdk.get();
}
VideoAdService* AdServices::video() {
    return state().video.get();
}

void AdServices::install(std::unique_ptr<AdvertSdk> sdk, std::unique_ptr<VideoAdService> video) {
    uninstall();
    state().sdk = std::move(sdk);
    state().video = std::move(video);
}

void AdServices::installSimulated(engine::Engine& engine) {
    if (state().off) {
        uninstall();
        return;
    }
    // The SDK first: the video service's full-screen adverts then draw over its banners.
    auto sdk = std::make_unique<SimulatedAdvertSdk>(engine);
    auto video = std::make_unique<SimulatedVideoAdService>(engine);
    install(std::move(sdk), std::move(video));
}

void AdServices::uninstall() {
    // The video service goes first, in the reverse order of installation.
    state().video.reset();
    state().sdk.reset();
}

void AdServices::configure(float latency, float fillRate) {
    State& s = state();
    if (s.latencyFromCommandLine)
        s.settings.latency = *s.latencyFromCommandLine;
    else
        s.settings.latency = std::isfinite(latency) ? std::max(0.0f, latency) : AdSettings{}.latency;
    if (s.fillFromCommandLine)
        s.settings.fillRate = *s.fillFromCommandLine;
    else
        s.settings.fillRate =
            std::isfinite(fillRate) ? std::clamp(fillRate, 0.0f, 1.0f) : AdSettings{}.fillRate;
}

const AdSettings& AdServices::settings() {
    return state().settings;
}
bool AdServices::turnedOff() {
    return state().off;
}

void AdServices::resetForTests() {
    uninstall();
    state() = {};
}

bool configureAdsFromArg(const std::string& arg) {
    State& s = state();
    if (arg == "off") {
        s.off = true;
        return true;
    }
    std::optional<double> fill, latency;
    std::optional<ShowResult> result;
    bool resultGiven = false;
    std::string_view rest = arg;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) return false;
        const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "fill" && !fill) {
            if (!(fill = parseNumber(value, 0, 1))) return false;
        } else if (key == "latency" && !latency) {
            if (!(latency = parseNumber(value, 0, 3600))) return false;
        } else if (key == "result" && !resultGiven) {
            resultGiven = true;
            if (value == "failed") result = ShowResult::Failed;
            else if (value == "skipped") result = ShowResult::Skipped;
            else if (value == "finished") result = ShowResult::Finished;
            else return false;
        } else {
            return false;
        }
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    s.off = false;
    if (fill) s.settings.fillRate = *(s.fillFromCommandLine = float(*fill));
    if (latency) s.settings.latency = *(s.latencyFromCommandLine = float(*latency));
    if (resultGiven) s.settings.videoResult = result;
    return true;
}

} // namespace packs
