#pragma once
// A full-screen advert of the advertising SDK, shown between screens. Each shown advert is
// used up when it closes; the same handle is loaded again for the next one.
#include <string>
#include <utility>

#include "packs/ads/AdEvent.h"
#include "packs/ads/AdUnit.h"

namespace packs {

class InterstitialAd : public AdUnit {
public:
    // Made by AdvertSdk::createInterstitial.
    InterstitialAd(AdvertSdk& sdk, std::string adUnitId)
        : AdUnit(sdk, Kind::Interstitial, std::move(adUnitId)) {}

    void loadAd(const AdRequest&) { requestLoad(); }
    void show() { requestShow(); }

    AdEvent<> OnAdLoaded;
    AdEvent<> OnAdClosed;

protected:
    void loaded() override { OnAdLoaded.invoke(); }
    void closed() override { OnAdClosed.invoke(); }
};

} // namespace packs
