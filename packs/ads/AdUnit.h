#pragma once
// One advert slot of the advertising SDK: a banner, an interstitial or the rewarded video.
// Its load and show state lives here rather than in each SDK, so the simulated SDK and the
// tests' fake answer the loaded queries alike and report every event once per advert.
#include <memory>
#include <string>
#include <string_view>

#include "packs/ads/AdTypes.h"

namespace packs {

class AdvertSdk;

class AdUnit : public std::enable_shared_from_this<AdUnit> {
public:
    enum class Kind { Banner, Interstitial, RewardedVideo };
    enum class State { Empty, Loading, Loaded, Showing };

    AdUnit(AdvertSdk& sdk, Kind kind, std::string adUnitId);
    virtual ~AdUnit() = default;
    AdUnit(const AdUnit&) = delete;
    AdUnit& operator=(const AdUnit&) = delete;

    Kind kind() const { return kind_; }
    // What the log and dumps call it: "banner", "medium rectangle", "interstitial", "rewarded video".
    virtual std::string_view kindName() const;
    const std::string& adUnitId() const { return adUnitId_; }
    State state() const { return state_; }
    bool isLoaded() const { return state_ == State::Loaded; }

    // SDK side. Each answer counts only in the state it belongs to, so a late or repeated
    // answer is dropped instead of reaching the game twice.
    void finishLoad(bool filled, std::string_view message);
    void reportOpening();
    void reportStarted();
    void reportRewarded(const Reward& reward);
    void reportClosed();
    // The SDK is going away: requests from now on do nothing.
    void detach() { sdk_ = nullptr; }

protected:
    void setAdUnitId(std::string id) { adUnitId_ = std::move(id); }
    // A load while one is pending is answered by the pending one; a loaded or showing
    // advert is kept.
    void requestLoad();
    // Only a loaded advert shows, and only when the SDK can put it on screen now.
    void requestShow();

    virtual void loaded() {}
    virtual void failedToLoad(std::string_view) {}
    virtual void opening() {}
    virtual void started() {}
    virtual void rewarded(const Reward&) {}
    virtual void closed() {}

private:
    AdvertSdk* sdk_;
    Kind kind_;
    std::string adUnitId_;
    State state_ = State::Empty;
    bool opened_ = false, started_ = false, rewarded_ = false;
};

} // namespace packs
