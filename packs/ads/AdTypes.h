#pragma once
// The small values the two advert services trade in.
#include <optional>
#include <string>

namespace packs {

// The advertising SDK's ad request. Ours carries no targeting options.
struct AdRequest {};

enum class AdSize { SmartBanner, MediumRectangle };
enum class AdPosition { Top, TopRight };

// What a rewarded video of the advertising SDK reports when it has been watched.
struct Reward {
    std::string type;
    double amount = 0;
};

// How a video of the video-advert service ended, with the service's own numbering.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

inline const char* showResultName(ShowResult r) {
    switch (r) {
    case ShowResult::Failed:
        return "Failed";
    case ShowResult::Skipped:
        return "Skipped";
    case ShowResult::Finished:
        return "Finished";
    }
    return "Failed";
}

// How the simulated services behave. Loads answer after `latency` seconds of real time and
// are filled with probability `fillRate`; a house interstitial closes itself after
// `interstitialSeconds` (0: only its close control closes it), a house video runs `videoSeconds`.
// `videoResult` makes every service video end that way by itself: failed (nothing shows),
// skipped halfway, or finished; without it only the player's skip control ends one early.
struct AdSettings {
    float latency = 1.0f;
    float fillRate = 1.0f;
    float interstitialSeconds = 6.0f;
    float videoSeconds = 5.0f;
    std::optional<ShowResult> videoResult;
};

} // namespace packs
