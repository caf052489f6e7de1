#pragma once
// Where the game finds the two advert services of its engine, and how they are set up: the
// simulated ones over that engine, a test's fakes, or none (adverts off). One set per
// engine, like the SDKs they stand for are one per app. With nothing installed every advert
// call does nothing.
#include <memory>
#include <optional>
#include <string>

#include "packs/ads/AdTypes.h"
#include "packs/ads/AdvertSdk.h"
#include "packs/ads/VideoAdService.h"

namespace engine {
class Engine;
}

namespace packs {

// The value of `--ads`: adverts off, or settings of the simulated services that outrank
// scene data's: the share of requests filled, the seconds before a load is answered, and
// how every service video ends.
struct AdsChoice {
    bool off = false;
    std::optional<float> fillRate;
    std::optional<float> latency;
    std::optional<ShowResult> videoResult;
};
// "off", or comma-separated settings, each at most once: "fill=F" (F from 0 to 1),
// "latency=S" (S seconds from 0 to 3600), "result=R" (R failed, skipped or finished), as in
// "fill=1,result=skipped,latency=2"; nullopt for anything else.
std::optional<AdsChoice> parseAdsArg(const std::string& arg);

class AdServices {
public:
    // The services of `engine`, made with it on first use and gone with it.
    static AdServices& of(engine::Engine& engine);

    explicit AdServices(engine::Engine& engine) : engine_(engine) {}
    ~AdServices() { uninstall(); }
    AdServices(const AdServices&) = delete;
    AdServices& operator=(const AdServices&) = delete;

    AdvertSdk* sdk() const { return sdk_.get(); }
    VideoAdService* video() const { return video_.get(); }

    // Replaces the installed services (either may be null).
    void install(std::unique_ptr<AdvertSdk> sdk, std::unique_ptr<VideoAdService> video);
    // The simulated services over this engine, unless the command line turned adverts off.
    void installSimulated();
    void uninstall();

    // What the command line chose; it outranks what scene data configures.
    void choose(const AdsChoice& choice);
    // Scene data's latency and fill rate for the simulated services; what the command line
    // chose wins. Out-of-range values are clamped.
    void configure(float latency, float fillRate);
    const AdSettings& settings() const { return settings_; }
    bool turnedOff() const { return off_; }

private:
    engine::Engine& engine_;
    std::unique_ptr<AdvertSdk> sdk_;
    std::unique_ptr<VideoAdService> video_;
    AdSettings settings_;
    bool off_ = false;
    std::optional<float> fillFromCommandLine_, latencyFromCommandLine_;
};

} // namespace packs
