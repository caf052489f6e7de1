#pragma once
// The advertising SDK's rewarded video: one object for the whole app, loaded with an ad
// unit id each time. Watching a video to the end reports a reward before it closes.
#include <string>
#include <string_view>

#include "packs/ads/AdEvent.h"
#include "packs/ads/AdUnit.h"

namespace packs {

class RewardBasedVideoAd : public AdUnit {
public:
    // Made once by AdvertSdk::rewardBasedVideo.
    explicit RewardBasedVideoAd(AdvertSdk& sdk) : AdUnit(sdk, Kind::RewardedVideo, {}) {}

    void loadAd(const AdRequest&, const std::string& adUnitId) {
        if (state() == State::Empty) setAdUnitId(adUnitId);
        requestLoad();
    }
    void show() { requestShow(); }

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdStarted;
    AdEvent<Reward> OnAdRewarded;
    AdEvent<> OnAdClosed;

protected:
    void loaded() override { OnAdLoaded.invoke(); }
    void failedToLoad(std::string_view message) override { OnAdFailedToLoad.invoke(std::string(message)); }
    void opening() override { OnAdOpening.invoke(); }
    void started() override { OnAdStarted.invoke(); }
    void rewarded(const Reward& r) override { OnAdRewarded.invoke(r); }
    void closed() override { OnAdClosed.invoke(); }
};

} // namespace packs
