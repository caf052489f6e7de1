#include "packs/ads/AdServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/core/Engine.h"
#include "packs/ads/SimulatedAdvertSdk.h"
#include "packs/ads/SimulatedVideoAdService.h"

namespace packs {

AdServices& AdServices::of(engine::Engine& engine) {
    return engine.classWide<AdServices>();
}

void AdServices::install(std::unique_ptr<AdvertSdk> sdk, std::unique_ptr<VideoAdService> video) {
    // The old pair goes before either member is assigned; assigning sdk_ first would destroy the
    // old SDK while the old video service was still there.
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
    // Turning adverts off leaves the settings and earlier overrides as they were.
    if (choice.off) return;
    fillFromCommandLine_ = choice.fillRate;
    if (choice.fillRate) settings_.fillRate = *choice.fillRate;
    latencyFromCommandLine_ = choice.latency;
    if (choice.latency) settings_.latency = *choice.latency;
    settings_.videoResult = choice.videoResult;
}

void AdServices::configure(float latency, float fillRate) {
    if (latencyFromCommandLine_)
        settings_.latency = *latencyFromCommandLine_;
    else
        settings_.latency = std::isfinite(latency) ? std::max(0.0f, latency) : AdSettings{}.latency;
    if (fillFromCommandLine_)
        settings_.fillRate = *fillFromCommandLine_;
    else
        settings_.fillRate =
            std::isfinite(fillRate) ? std::clamp(fillRate, 0.0f, 1.0f) : AdSettings{}.fillRate;
}

namespace {

// A whole decimal in [lo, hi], nothing else.
std::optional<float> parseNumber(std::string_view text, double lo, double hi) {
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) ||
        v < lo || v > hi)
        return std::nullopt;
    return float(v);
}

std::optional<ShowResult> parseResult(std::string_view text) {
    if (text == "failed") return ShowResult::Failed;
    if (text == "skipped") return ShowResult::Skipped;
    if (text == "finished") return ShowResult::Finished;
    return std::nullopt;
}

} // namespace

std::optional<AdsChoice> parseAdsArg(const std::string& arg) {
    if (arg == "off") return AdsChoice{.off = true};
    AdsChoice choice;
    std::string_view rest = arg;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        std::optional<float>* number = key == "fill"      ? &choice.fillRate
                                       : key == "latency" ? &choice.latency
                                                          : nullptr;
        if (number) {
            if (*number || !(*number = parseNumber(value, 0, key == "fill" ? 1 : 3600))) return std::nullopt;
        } else if (key == "result") {
            if (choice.videoResult || !(choice.videoResult = parseResult(value))) return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) return choice;
        rest = rest.substr(comma + 1);
    }
}

} // namespace packs
