#include "ads/adInitialize.h"

#include "ads/AdsManager.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "packs/ads/AdServices.h"

namespace game {

void adInitialize::onCreate() {
    // Every time, also when the adverts already exist.
    engine().clock().setScale(1);
    // A reference, so clearing it below is seen by every later adInitialize of this engine.
    bool& initializeOnce = statics(engine()).initializeOnce;
    if (!initializeOnce) return;
    AdsManager* ads = AdsManager::Instance(world());
    // A start-up scene without a manager leaves the work to one that has it.
    if (!ads) return;
    // Cleared only after a manager was found; clearing it earlier would leave the run without
    // adverts if the first scene had none.
    initializeOnce = false;
    // Must come before the calls below, which start the first loads, so that those already use
    // this latency and fill rate.
    packs::AdServices::of(engine()).configure(adLatency, adFillRate);
    ads->initTrinelBanner(BannerId);
    // The medium rectangle uses the top banner's id.
    ads->initTrinelBannerMedium(BannerId);
    ads->initTrinelInterstitial(InterstitialId);
    ads->InitVessaadd(vessaid);
    ads->RequestRewardBasedVideo(trinelRewardedVideo);
}

// Withdraws an interstitial that is waiting for its load; it does not close one on screen.
void adInitialize::hideInterstitial() {
    if (AdsManager* ads = AdsManager::Instance(world())) ads->HideTrinelInterstitial();
}

void adInitialize::requestTrinelRewarded() {
    if (AdsManager* ads = AdsManager::Instance(world())) ads->RequestRewardBasedVideo(trinelRewardedVideo);
}

void adInitialize::showTrinelRewarded() {
    if (AdsManager* ads = AdsManager::Instance(world())) ads->ShowRewardBasedVideo();
}

// Concerns the top banner only; the medium rectangle has its own pair of methods in the manager.
void adInitialize::showTrinelBanner() {
    if (AdsManager* ads = AdsManager::Instance(world())) ads->showBanner();
}

void adInitialize::hideTrinelBanner() {
    if (AdsManager* ads = AdsManager::Instance(world())) ads->hideBanner();
}

void adInitialize::showTrinelInterstitial() {
    if (AdsManager* ads = AdsManager::Instance(world())) ads->ShowInterstitail();
}

// The unrewarded form of the service's video.
void adInitialize::showVessaAD() {
    if (AdsManager* ads = AdsManager::Instance(world())) ads->ShowVessaADS();
}

ENGINE_COMPONENT(adInitialize) {
    t.about("the advert start-up: holds the ad unit ids and, once a run, has the ad manager request every "
            "advert");
    ENGINE_FIELD(BannerId).about("ad unit of the top banner and the medium rectangle");
    ENGINE_FIELD(InterstitialId).about("ad unit of the interstitial");
    ENGINE_FIELD(vessaid).about("the video-advert service's game id");
    ENGINE_FIELD(trinelRewardedVideo).about("ad unit of the rewarded video");
    ENGINE_FIELD(adLatency).atLeast(0).unit("s").about("real time a simulated advert load takes");
    ENGINE_FIELD(adFillRate).range(0, 1).about("share of simulated advert loads that find an advert");
    t.op("hideInterstitial", &adInitialize::hideInterstitial);
    t.op("requestTrinelRewarded", &adInitialize::requestTrinelRewarded);
    t.op("showTrinelRewarded", &adInitialize::showTrinelRewarded);
    t.op("showTrinelBanner", &adInitialize::showTrinelBanner);
    t.op("hideTrinelBanner", &adInitialize::hideTrinelBanner);
    t.op("showTrinelInterstitial", &adInitialize::showTrinelInterstitial);
    t.op("showVessaAD", &adInitialize::showVessaAD);
}

} // namespace game
