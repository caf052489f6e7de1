#include "packs/ads/SimulatedVideoAdService.h"

#include <utility>

#include "packs/ads/AdServices.h"

namespace packs {

SimulatedVideoAdService::SimulatedVideoAdService(engine::Engine& engine)
    : engine_(engine), random_(engine.config().seed ^ 0x5eed'ad5d'0000'0002ull) {
    engine_.addOverlay(this);
}

SimulatedVideoAdService::~SimulatedVideoAdService() {
    screen_.close(engine_);
    engine_.removeOverlay(this);
}

void SimulatedVideoAdService::initialize(const std::string& gameId) {
    if (initialized_) return;
    initialized_ = true;
    gameId_ = gameId;
    // Without a game id there is nothing to fetch for.
    if (!gameId_.empty()) fetchLater();
}

void SimulatedVideoAdService::fetchLater() {
    fetchDue_ = engine_.clock().realTime() + AdServices::of(engine_).settings().latency;
}

void SimulatedVideoAdService::start(ResultCallback onResult) {
    if (!isReady() ||
        !screen_.open(engine_, FullScreenAd::Style::Video, AdServices::of(engine_).settings().videoSeconds)) {
        if (onResult) refused_.push_back(std::move(onResult));
        return;
    }
    ready_ = false;
    playing_ = std::move(onResult);
}

void SimulatedVideoAdService::update(engine::Engine& engine, double realDt) {
    // Reports go out after the service's own state is settled: a callback may show again.
    if (!refused_.empty()) {
        auto refused = std::exchange(refused_, {});
        for (auto& cb : refused) cb(ShowResult::Failed);
    }
    if (screen_.isOpen()) {
        const auto how = screen_.update(engine, realDt);
        if (how != FullScreenAd::Outcome::None) {
            fetchLater();
            auto cb = std::exchange(playing_, {});
            if (cb) cb(how == FullScreenAd::Outcome::Finished ? ShowResult::Finished : ShowResult::Skipped);
        }
        return;
    }
    if (fetchDue_ && engine.clock().realTime() + 1e-9 >= *fetchDue_) {
        const float fill = AdServices::of(engine_).settings().fillRate;
        if (fill >= 1 || (fill > 0 && random_.value() < fill)) {
            fetchDue_.reset();
            ready_ = true;
        } else {
            fetchLater();
        }
    }
}

} // namespace packs
