#pragma once
// Where the game finds the two advert services, and how they are set up: the simulated
// ones over the running engine, a test's fakes, or none (adverts off). Class-wide, like the
// SDKs they stand for. With nothing installed every advert call does nothing.
#include <memory>
#include <string>

#include "packs/ads/AdTypes.h"
#include "packs/ads/AdvertSdk.h"
#include "packs/ads/VideoAdService.h"

namespace engine {
class Engine;
}

namespace packs {

class AdServices {
public:
    static AdvertSdk* sdk();
    static VideoAdService* video();

    // Replaces the installed services (either may be null).
    static void install(std::unique_ptr<AdvertSdk> sdk, std::unique_ptr<VideoAdService> video);
    // The simulated services over `engine`, unless the command line turned adverts off.
    static void installSimulated(engine::Engine& engine);
    static void uninstall();

    // Scene data's latency and fill rate for the simulated services; a fill rate from the
    // command line wins. Out-of-range values are clamped.
    static void configure(float latency, float fillRate);
    static const AdSettings& settings();
    static bool turnedOff();

    // Services gone, settings and command-line choices back to their defaults.
    static void resetForTests();

    // Installs the simulated services for as long as it lives; declare it after the engine.
    class Scope {
    public:
        explicit Scope(engine::Engine& engine) { installSimulated(engine); }
        ~Scope() { uninstall(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

// The value of `--ads`: "off", or comma-separated settings of the simulated services, each
// at most once: "fill=F" (F from 0 to 1), "result=R" (R failed, skipped or finished: how
// every service video ends), "latency=S" (S seconds from 0 to 3600 before a load is
// answered). "fill=1,result=skipped,latency=2". False, changing nothing, for anything else.
bool configureAdsFromArg(const std::string& arg);

} // namespace packs
