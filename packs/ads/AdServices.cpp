#include "packs/ads/AdServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "packs/ads/SimulatedAdvertSdk.h"
#include "packs/ads/SimulatedVideoAdService.h"

namespace packs {
namespace {

struct State {
    std::unique_ptr<AdvertSdk> sdk;
    std::unique_ptr<VideoAdService> video;
    AdSettings settings;
    bool off = false;
    std::optional<float> fillFromCommandLine;
};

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
    const std::string prefix = "fill=";
    if (arg.compare(0, prefix.size(), prefix) != 0) return false;
    const char* first = arg.data() + prefix.size();
    const char* last = arg.data() + arg.size();
    double fill = 0;
    auto r = std::from_chars(first, last, fill);
    if (first == last || r.ec != std::errc() || r.ptr != last || !std::isfinite(fill) || fill < 0 || fill > 1)
        return false;
    s.off = false;
    s.fillFromCommandLine = float(fill);
    s.settings.fillRate = float(fill);
    return true;
}

} // namespace packs
