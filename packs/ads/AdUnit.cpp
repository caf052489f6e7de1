#include "packs/ads/AdUnit.h"

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "packs/ads/AdvertSdk.h"

namespace packs {

AdUnit::AdUnit(AdvertSdk& sdk, Kind kind, std::string adUnitId)
    : sdk_(&sdk), kind_(kind), adUnitId_(std::move(adUnitId)) {}

std::string_view AdUnit::kindName() const {
    switch (kind_) {
    case Kind::Banner:
        return "banner";
    case Kind::Interstitial:
        return "interstitial";
    case Kind::RewardedVideo:
        return "rewarded video";
    }
    return "advert";
}

void AdUnit::requestLoad() {
    if (!sdk_ || state_ != State::Empty) return;
    // Set before startLoad, so that an answer given inside that call is still accepted by
    // finishLoad.
    state_ = State::Loading;
    ++sdk_->requests_[std::string(kindName())];
    engine::log::info("advert request: " + std::string(kindName()));
    sdk_->startLoad(*this);
}

void AdUnit::requestShow() {
    if (!sdk_ || state_ != State::Loaded) return;
    // A refusal leaves the advert Loaded, so it can be asked for again. Showing is set only after
    // present returns, so events reported from inside present would be dropped.
    if (!sdk_->present(*this)) return;
    state_ = State::Showing;
    opened_ = started_ = rewarded_ = false;
    engine::log::info("advert show: " + std::string(kindName()));
}

void AdUnit::finishLoad(bool filled, std::string_view message) {
    if (state_ != State::Loading) return;
    state_ = filled ? State::Loaded : State::Empty;
    engine::log::info(filled ? "advert loaded: " + std::string(kindName())
                             : "advert not loaded: " + std::string(kindName()) + " (" + std::string(message) +
                                   ")");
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
    char amount[32];
    std::snprintf(amount, sizeof amount, "%g", reward.amount);
    engine::log::info("advert result: " + std::string(kindName()) + " rewarded " + amount + " " +
                      reward.type);
    rewarded(reward);
}

void AdUnit::reportClosed() {
    if (state_ != State::Showing) return;
    // A shown advert is used up: the next show needs a new load.
    state_ = State::Empty;
    engine::log::info("advert close: " + std::string(kindName()));
    closed();
}

} // namespace packs
