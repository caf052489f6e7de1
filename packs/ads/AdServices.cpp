#include "packs/ads/AdServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Engine.h"
#include "packs/ads/SimulatedAdvertSdk.h"
#include "packs/ads/SimulatedVideoAdService.h"

namespace packs {

AdServices& AdServices::of(engine::Engine& engine) { return engine.classWide<AdServices>(); }

void AdServices::install(std::unique_ptr<AdvertSdk> sdk, std::unique_ptr<VideoAdService> video) {
    uninstall();
    sdk_ = std::move(sdk);
    video_ = std::move(video);
}

void AdServices::installSimulated() {
    if (off_) {
        uninstall();
        return;
    }
    // The SDK first: the video service's full-screen adverts then draw over its banners.
    auto sdk = std::make_unique<SimulatedAdvertSdk>(engine_);
    auto video = std::make_unique<SimulatedVideoAdService>(engine_);
    install(std::move(sdk), std::move(video));
}

void AdServices::uninstall() {
    // The video service goes first, in the reverse order of installation.
    video_.reset();
    sdk_.reset();
}

void AdServices::choose(const AdsChoice& choice) {
    off_ = choice.off;
    if (choice.off) return;
    fillFromCommandLine_ = choice.fillRate;
    if (choice.fillRate) settings_.fillRate = *choice.fillRate;
}

void AdServices::configure(float latency, float fillRate) {
    settings_.latency = std::isfinite(latency) ? std::max(0.0f, latency) : AdSettings{}.latency;
    if (fillFromCommandLine_)
        settings_.fillRate = *fillFromCommandLine_;
    else
        settings_.fillRate = std::isfinite(fillRate) ? std::clamp(fillRate, 0.0f, 1.0f) : AdSettings{}.fillRate;
}

std::optional<AdsChoice> parseAdsArg(const std::string& arg) {
    if (arg == "off") return AdsChoice{.off = true};
    const std::string prefix = "fill=";
    if (arg.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const char* first = arg.data() + prefix.size();
    const char* last = arg.data() + arg.size();
    double fill = 0;
    auto r = std::from_chars(first, last, fill);
    if (first == last || r.ec != std::errc() || r.ptr != last || !std::isfinite(fill) || fill < 0 || fill > 1)
        return std::nullopt;
    return AdsChoice{.fillRate = float(fill)};
}

} // namespace packs
