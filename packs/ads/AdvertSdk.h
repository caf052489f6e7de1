#pragma once
// The advertising SDK as the game sees it: banners, interstitials and the one shared
// rewarded video. An SDK decides when a load is answered and how an advert is put on
// screen; the units keep their own state (AdUnit). The simulated SDK and the tests' fake
// are the two there are.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "packs/ads/AdTypes.h"
#include "packs/ads/AdUnit.h"

namespace packs {

class BannerView;
class InterstitialAd;
class RewardBasedVideoAd;

class AdvertSdk {
public:
    AdvertSdk() = default;
    // Units that outlive their SDK stay valid and do nothing.
    virtual ~AdvertSdk();
    AdvertSdk(const AdvertSdk&) = delete;
    AdvertSdk& operator=(const AdvertSdk&) = delete;

    std::shared_ptr<BannerView> createBanner(std::string adUnitId, AdSize size, AdPosition position);
    std::shared_ptr<InterstitialAd> createInterstitial(std::string adUnitId);
    // The same object on every call.
    std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo();

    // How many units of a kind were made (the rewarded video counts once).
    int created(AdUnit::Kind kind) const { return created_[int(kind)]; }
    // The banners somebody still holds, oldest first.
    std::vector<std::shared_ptr<BannerView>> banners() const;
    // Loads asked for so far, by kind name ("interstitial" ...).
    const std::map<std::string, int, std::less<>>& requests() const { return requests_; }
    // The kind names of what is on screen now: a full-screen advert, banners that are drawn.
    std::vector<std::string> showing() const;

protected:
    friend class AdUnit;
    // `unit` has just started loading; answer later with unit.finishLoad.
    virtual void startLoad(AdUnit& unit) = 0;
    // Puts a loaded full-screen unit on screen and reports its events until reportClosed;
    // false when it cannot show now.
    virtual bool present(AdUnit& unit) = 0;

private:
    std::vector<std::weak_ptr<AdUnit>> units_;
    std::vector<std::weak_ptr<BannerView>> banners_;
    std::shared_ptr<RewardBasedVideoAd> rewarded_;
    int created_[3] = {};
    std::map<std::string, int, std::less<>> requests_;
};

} // namespace packs
