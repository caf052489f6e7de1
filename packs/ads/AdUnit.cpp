#include "packs/ads/AdUnit.h"

#include "packs/ads/AdvertSdk.h"

namespace packs {

AdUnit::AdUnit(AdvertSdk& sdk, Kind kind, std::string adUnitId)
    : sdk_(&sdk), kind_(kind), adUnitId_(std::move(adUnitId)) {}

void AdUnit::requestLoad() {
    if (!sdk_ || state_ != State::Empty) return;
    state_ = State::Loading;
    sdk_->startLoad(*this);
}

void AdUnit::requestShow() {
    if (!sdk_ || state_ != State::Loaded) return;
    if (!sdk_->present(*this)) return;
    state_ = State::Showing;
    opened_ = started_ = rewarded_ = false;
}

void AdUnit::finishLoad(bool filled, std::string_view message) {
    if (state_ != State::Loading) return;
    state_ = filled ? State::Loaded : State::Empty;
    if (filled)
        loaded();
    else
        failedToLoad(message);
}

void AdUnit::reportOpening() {
    if (state_ != State::Showing || opened_) return;
    opened_ = true;
    opening();
}

void AdUnit::reportStarted() {
    if (state_ != State::Showing || started_) return;
    started_ = true;
    started();
}

void AdUnit::reportRewarded(const Reward& reward) {
    if (state_ != State::Showing || rewarded_) return;
    rewarded_ = true;
    rewarded(reward);
}

void AdUnit::reportClosed() {
    if (state_ != State::Showing) return;
    // A shown advert is used up: the next show needs a new load.
    state_ = State::Empty;
    closed();
}

} // namespace packs
