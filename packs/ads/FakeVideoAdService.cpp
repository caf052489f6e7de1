/*
 * Stands in for a video service by counting calls and keeping the result callback until finish
 * delivers it.
 */
#include "packs/ads/FakeVideoAdService.h"

#include <utility>

namespace packs {

void FakeVideoAdService::initialize(const std::string& id) {
    ++initializeCalls;
    initialized_ = true;
    gameId = id;
}

void FakeVideoAdService::show() {
    if (!isReady()) return;
    ready = false;
    ++plainShows;
}

void FakeVideoAdService::show(ResultCallback onResult) {
    if (!isReady()) {
        if (onResult) onResult(ShowResult::Failed);
        return;
    }
    ready = false;
    ++resultShows;
    playing_ = std::move(onResult);
}

void FakeVideoAdService::finish(ShowResult result) {
    // The callback is taken out before it runs, so it can start another video without losing that
    // one's callback.
    if (auto cb = std::exchange(playing_, {})) cb(result);
}

} // namespace packs
