#include "packs/ads/SimulatedVideoAdService.h"
#include "engine/core/Engine.h"

#include <utility>

#include "engine/core/Log.h"
#include "packs/ads/AdServices.h"

namespace packs {

// The constant differs from SimulatedAdvertSdk's, so the two random streams are seeded
// differently.
SimulatedVideoAdService::SimulatedVideoAdService(engine::Engine& engine)
    : engine_(engine), random_(engine.config().seed ^ 0x5eed'ad5d'0000'0002ull) {
    engine_.addOverlay(this);
}

SimulatedVideoAdService::~SimulatedVideoAdService() {
    screen_.close(engine_);
    engine_.removeOverlay(this);
}

void SimulatedVideoAdService::initialize(const std::string& gameId) {
    // The first call decides: a later one with another game id is ignored, even if the first id
    // was empty.
    if (initialized_) return;
    initialized_ = true;
    gameId_ = gameId;
    // Without a game id there is nothing to fetch for.
    if (!gameId_.empty()) fetchLater();
}

void SimulatedVideoAdService::fetchLater() {
    fetchDue_ = engine_.clock().realTime() + AdServices::of(engine_).settings().latency;
    // Retries after an unfilled fetch count too.
    ++requests_;
    engine::log::info("advert request: service video");
}

void SimulatedVideoAdService::start(ResultCallback onResult) {
    const AdSettings& s = AdServices::of(engine_).settings();
    // A forced failure is a video that cannot play: it stays ready, and nothing shows.
    if (!isReady() || s.videoResult == ShowResult::Failed ||
        !screen_.open(engine_, FullScreenAd::Style::Video, s.videoSeconds)) {
        engine::log::info("advert result: service video Failed");
        // Queued and not called here, so the callback does not run inside the caller's show; the
        // next update reports Failed.
        if (onResult) refused_.push_back(std::move(onResult));
        return;
    }
    engine::log::info("advert show: service video");
    ready_ = false;
    playing_ = std::move(onResult);
}

void SimulatedVideoAdService::end(ShowResult result) {
    engine::log::info("advert close: service video");
    engine::log::info(std::string("advert result: service video ") + showResultName(result));
    fetchLater();
    // The callback is moved out before the call, so it is heard once and playing_ is already empty
    // while it runs.
    if (auto cb = std::exchange(playing_, {})) cb(result);
}

void SimulatedVideoAdService::update(engine::Engine& engine, double realDt) {
    // Reports go out after the service's own state is settled: a callback may show again.
    if (!refused_.empty()) {
        auto refused = std::exchange(refused_, {});
        for (auto& cb : refused) cb(ShowResult::Failed);
    }
    if (screen_.isOpen()) {
        const AdSettings& s = AdServices::of(engine).settings();
        const auto how = screen_.update(engine, realDt);
        if (how != FullScreenAd::Outcome::None) {
            const bool finished =
                how == FullScreenAd::Outcome::Finished && s.videoResult != ShowResult::Skipped;
            end(finished ? ShowResult::Finished : ShowResult::Skipped);
        } else if (s.videoResult == ShowResult::Skipped && screen_.elapsed() >= s.videoSeconds / 2) {
            screen_.close(engine);
            end(ShowResult::Skipped);
        }
        return;
    }
    if (fetchDue_ && engine.clock().realTime() + 1e-9 >= *fetchDue_) {
        const float fill = AdServices::of(engine_).settings().fillRate;
        if (fill >= 1 || (fill > 0 && random_.value() < fill)) {
            fetchDue_.reset();
            ready_ = true;
            engine::log::info("advert loaded: service video");
        } else {
            engine::log::info("advert not loaded: service video (No fill)");
            fetchLater();
        }
    }
}

} // namespace packs
