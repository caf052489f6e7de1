#include "packs/ads/AdvertSdk.h"

#include <utility>

#include "packs/ads/BannerView.h"
#include "packs/ads/InterstitialAd.h"
#include "packs/ads/RewardBasedVideoAd.h"

namespace packs {

// Units still held elsewhere get their SDK pointer cleared; later load and show requests then
// return early instead of using a destroyed SDK.
AdvertSdk::~AdvertSdk() {
    for (auto& w : units_)
        if (auto u = w.lock()) u->detach();
}

std::shared_ptr<BannerView> AdvertSdk::createBanner(std::string adUnitId, AdSize size, AdPosition position) {
    // Dropping dead entries at each creation keeps the lists from growing as adverts come and go;
    // created_ still counts them.
    std::erase_if(units_, [](auto& w) { return w.expired(); });
    std::erase_if(banners_, [](auto& w) { return w.expired(); });
    auto b = std::make_shared<BannerView>(*this, std::move(adUnitId), size, position);
    units_.push_back(b);
    banners_.push_back(b);
    ++created_[int(AdUnit::Kind::Banner)];
    return b;
}

std::shared_ptr<InterstitialAd> AdvertSdk::createInterstitial(std::string adUnitId) {
    std::erase_if(units_, [](auto& w) { return w.expired(); });
    auto i = std::make_shared<InterstitialAd>(*this, std::move(adUnitId));
    units_.push_back(i);
    ++created_[int(AdUnit::Kind::Interstitial)];
    return i;
}

std::shared_ptr<RewardBasedVideoAd> AdvertSdk::rewardBasedVideo() {
    if (!rewarded_) {
        rewarded_ = std::make_shared<RewardBasedVideoAd>(*this);
        units_.push_back(rewarded_);
        ++created_[int(AdUnit::Kind::RewardedVideo)];
    }
    return rewarded_;
}

std::vector<std::string> AdvertSdk::showing() const {
    std::vector<std::string> out;
    for (auto& w : units_) {
        auto u = w.lock();
        if (!u) continue;
        const auto* banner =
            u->kind() == AdUnit::Kind::Banner ? static_cast<const BannerView*>(u.get()) : nullptr;
        if (banner ? banner->isOnScreen() : u->state() == AdUnit::State::Showing)
            out.emplace_back(u->kindName());
    }
    return out;
}

std::vector<std::shared_ptr<BannerView>> AdvertSdk::banners() const {
    std::vector<std::shared_ptr<BannerView>> out;
    for (auto& w : banners_)
        if (auto b = w.lock()) out.push_back(std::move(b));
    return out;
}

} // namespace packs
