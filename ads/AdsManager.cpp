#include "ads/AdsManager.h"

#include <charconv>

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "packs/ads/AdServices.h"

namespace game {
namespace {

// Both rewarded paths pay this, whatever the service reports.
constexpr int kRewardCash = 100;

// Adds to the stored balance, so 250 becomes 350. It does not flush; a caller that wants the cash
// on disk at once must do so itself.
void payReward(engine::Preferences& store) {
    store.write(prefs::kCash, store.read(prefs::kCash) + kRewardCash);
}

// std::to_chars writes no terminating zero, so the string is cut at r.ptr. The shortest form of a
// double fits in 32 characters: 10.0 becomes "10" and 2.5 becomes "2.5".
std::string amountText(double amount) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, amount);
    return std::string(buf, r.ptr);
}

} // namespace

AdsManager::Statics& AdsManager::statics(engine::Engine& engine) {
    return engine.classWide<Statics>();
}

packs::AdServices& AdsManager::services() const {
    return packs::AdServices::of(engine());
}

// Survival is decided by the top-level object, which this marks.
void AdsManager::keepAlive(AdsManager& m) {
    m.object().keepAcrossLoads();
}

Adverts* AdsManager::manager() {
    return Instance(world());
}

AdsManager* AdsManager::Instance(engine::World& world) {
    // A reference to the shared pointer: assigning to it below registers the manager for the whole
    // engine, not just for this call.
    AdsManager*& _instance = statics(world.engine())._instance;
    if (!_instance) {
        _instance = world.findComponent<AdsManager>();
        if (_instance) keepAlive(*_instance);
    }
    // A failed search is not remembered. The next call looks again, so a manager that arrives with
    // a later scene is still found.
    return _instance;
}

void AdsManager::onCreate() {
    AdsManager*& _instance = statics(engine())._instance;
    // Instance may already have registered this very object before its creation step. Then neither
    // branch runs; without the second test the manager would destroy itself as a copy.
    if (!_instance) {
        _instance = this;
        keepAlive(*this);
    } else if (_instance != this) {
        // A copy in a later scene: the first one keeps the advert handles.
        world().destroy(object());
    }
}

void AdsManager::onDestroy() {
    // A copy destroyed by onCreate also passes through here, and must not clear the pointer to the
    // manager that stays.
    if (AdsManager*& _instance = statics(engine())._instance; _instance == this) _instance = nullptr;
}

// --- Banners -----------------------------------------------------------------------------

void AdsManager::initTrinelBanner(const std::string& id) {
    packs::AdvertSdk* sdk = services().sdk();
    if (!sdk) return;
    // A second call replaces the handle, and this manager lets go of the earlier banner.
    bannerView = sdk->createBanner(id, packs::AdSize::SmartBanner, packs::AdPosition::Top);
    bannerView->loadAd(createAdRequest());
    // The load starts now, but the banner stays hidden until showBanner is called, so start-up can
    // prepare it without putting it over the first screen.
    hideBanner();
}

void AdsManager::initTrinelBannerMedium(const std::string& id) {
    packs::AdvertSdk* sdk = services().sdk();
    if (!sdk) return;
    // Kept in a handle of its own, so this banner is shown and hidden independently of the one at
    // the top.
    bannerViewmedium = sdk->createBanner(id, packs::AdSize::MediumRectangle, packs::AdPosition::TopRight);
    bannerViewmedium->loadAd(createAdRequest());
    hideBannerMedium();
}

void AdsManager::showBanner() {
    // The handle is null until the init method has run with an SDK present; until then showing and
    // hiding do nothing.
    if (bannerView) bannerView->show();
}

void AdsManager::hideBanner() {
    if (bannerView) bannerView->hide();
}

void AdsManager::showBannerMediums() {
    if (bannerViewmedium) bannerViewmedium->show();
}

void AdsManager::hideBannerMedium() {
    if (bannerViewmedium) bannerViewmedium->hide();
}

// --- Interstitial ------------------------------------------------------------------------

void AdsManager::initTrinelInterstitial(const std::string& id) {
    packs::AdvertSdk* sdk = services().sdk();
    if (!sdk) return;
    interstitial = sdk->createInterstitial(id);
    interstitial->loadAd(createAdRequest());
    // The handle lives and dies with this manager, so its handlers may hold it.
    interstitial->OnAdClosed.add([this] { trinelClosed(); });
    // A finished load opens by itself only if ShowInterstitail was left waiting for it. The flag
    // is lowered before showing, so the load that follows the closing stays quiet until somebody
    // asks again.
    interstitial->OnAdLoaded.add([this] {
        if (!showTrinelInsterstitial) return;
        showTrinelInsterstitial = false;
        interstitial->show();
    });
}

// Loads the next interstitial as soon as one is closed, to have it ready for the next show call.
void AdsManager::trinelClosed() {
    engine::log::info("interstitial closed.");
    requestInterstitial();
}

void AdsManager::requestInterstitial() {
    if (interstitial) interstitial->loadAd(createAdRequest());
}

// Shows the interstitial now if it is loaded, otherwise as soon as a load succeeds, however much
// later that is. HideTrinelInterstitial withdraws the waiting request.
void AdsManager::ShowInterstitail() {
    if (!interstitial) return;
    if (interstitial->isLoaded()) {
        interstitial->show();
        return;
    }
    // Raised before the request, so that the OnAdLoaded handler finds it even if a load were to
    // answer immediately.
    showTrinelInsterstitial = true;
    requestInterstitial();
}

// Only cancels a show that is still waiting for its load. An interstitial already on screen is not
// closed by this.
void AdsManager::HideTrinelInterstitial() {
    showTrinelInsterstitial = false;
}

// Unlike ShowInterstitail, this does not raise the flag: an advert requested here is kept for a
// later call instead of popping up when it arrives.
void AdsManager::showTrinel() {
    if (!interstitial) return;
    if (interstitial->isLoaded())
        interstitial->show();
    else
        requestInterstitial();
}

// --- Rewarded video of the SDK -----------------------------------------------------------

packs::AdRequest AdsManager::createAdRequest() {
    // Banners, interstitial and rewarded video all load with this default request, so a setting
    // added here reaches every one of them.
    return packs::AdRequest{};
}

// Each handler reads the registered manager when its event fires. If there is none at that moment
// the event is dropped, a reward included. The engine is captured by reference and must outlive
// the video's events.
void AdsManager::attachRewardHandlers(engine::Engine& e, packs::RewardBasedVideoAd& v) {
    // The handlers reach the manager through the singleton: the shared video outlives any
    // one manager object (it lives as long as the engine's advert services).
    v.OnAdLoaded.add([&e] {
        if (AdsManager* m = statics(e)._instance) m->HandleRewardBasedVideoLoaded();
    });
    v.OnAdFailedToLoad.add([&e](const std::string& message) {
        if (AdsManager* m = statics(e)._instance) m->HandleRewardBasedVideoFailedToLoad(message);
    });
    v.OnAdOpening.add([&e] {
        if (AdsManager* m = statics(e)._instance) m->HandleRewardBasedVideoOpened();
    });
    v.OnAdStarted.add([&e] {
        if (AdsManager* m = statics(e)._instance) m->HandleRewardBasedVideoStarted();
    });
    v.OnAdRewarded.add([&e](const packs::Reward& r) {
        if (AdsManager* m = statics(e)._instance) m->HandleRewardBasedVideoRewarded(r);
    });
    v.OnAdClosed.add([&e] {
        if (AdsManager* m = statics(e)._instance) m->HandleRewardBasedVideoClosed();
    });
}

void AdsManager::RequestRewardBasedVideo(const std::string& id) {
    // Stored before the SDK check because later reloads, after a video closes or when none was
    // ready, pass this same id again.
    rewardedVideoID = id;
    packs::AdvertSdk* sdk = services().sdk();
    if (!sdk) return;
    rewardBasedVideo = sdk->rewardBasedVideo();
    // On the first request the weak pointer is empty, differs from the video, and the handlers are
    // attached. On later requests it locks to the same object and the step is skipped. Being weak,
    // it does not keep the video alive.
    if (auto& attached = statics(engine()).handlersAttachedTo; attached.lock() != rewardBasedVideo) {
        attachRewardHandlers(engine(), *rewardBasedVideo);
        attached = rewardBasedVideo;
    }
    rewardBasedVideo->loadAd(createAdRequest(), id);
}

// Plays the SDK's video if it is loaded. Otherwise it tries the other service's rewarded video at
// once and requests an SDK video for next time. Without a handle it returns before the fallback as
// well.
void AdsManager::ShowRewardBasedVideo() {
    if (!rewardBasedVideo) return;
    if (rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
        return;
    }
    ShowRewardedVessaADS();
    RequestRewardBasedVideo(rewardedVideoID);
    engine::log::info("Reward based video ad is not ready yet.");
}

// Only logs: a loaded video waits for ShowRewardBasedVideo and does not open by itself.
void AdsManager::HandleRewardBasedVideoLoaded() {
    engine::log::info("HandleRewardBasedVideoLoaded event received.");
}

// A failed load is not retried here; the next ShowRewardBasedVideo call that finds nothing loaded
// asks again.
void AdsManager::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    engine::log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void AdsManager::HandleRewardBasedVideoOpened() {
    engine::log::info("HandleRewardBasedVideoOpened event received");
}

void AdsManager::HandleRewardBasedVideoStarted() {
    engine::log::info("HandleRewardBasedVideoStarted event received");
}

void AdsManager::HandleRewardBasedVideoClosed() {
    engine::log::info("HandleRewardBasedVideoClosed event received");
    // Closing pays nothing, since cash comes only with the reward event. It just fetches the next
    // video under the same id.
    RequestRewardBasedVideo(rewardedVideoID);
}

void AdsManager::HandleRewardBasedVideoRewarded(const packs::Reward& reward) {
    payReward(prefs());
    // The reported amount and type go only into this log line; a reward of 10 still adds 100 cash.
    engine::log::info("HandleRewardBasedVideoRewarded event received for " + amountText(reward.amount) + " " +
                      reward.type);
    // The one place the game asks the store to commit at once.
    prefs().flush();
}

// --- Video-advert service ----------------------------------------------------------------

void AdsManager::InitVessaadd(const std::string& gameId) {
    packs::VideoAdService* video = services().video();
    // A service that is already initialised keeps its first game id; a later call with another id
    // has no effect.
    if (video && !video->isInitialized()) video->initialize(gameId);
}

// Shows the video without a result callback, so watching it to the end pays nothing. If none is
// ready, nothing happens.
void AdsManager::ShowVessaADS() {
    packs::VideoAdService* video = services().video();
    if (video && video->isReady()) video->show();
}

void AdsManager::showVessa() {
    ShowVessaADS();
}

void AdsManager::ShowRewardedVessaADS() {
    packs::VideoAdService* video = services().video();
    if (!video || !video->isReady()) {
        engine::log::info("VessaAD Failed to Fetch");
        return;
    }
    // The result arrives when the video ends, perhaps after this manager is gone. The Ref then
    // yields null and the result is dropped, where a captured this would dangle.
    video->show([self = engine::Ref<AdsManager>(this)](packs::ShowResult r) {
        if (AdsManager* m = self.get()) m->HandleVessaResult(r);
    });
}

// Tests readiness first, so that an unavailable video is passed over without the log line
// ShowRewardedVessaADS would write.
void AdsManager::showRewardedVessa() {
    packs::VideoAdService* video = services().video();
    if (video && video->isReady()) ShowRewardedVessaADS();
}

// Ends a rewarded service video. Only Finished pays; any other result is logged and leaves both
// cash and scene alone.
void AdsManager::HandleVessaResult(packs::ShowResult result) {
    const std::string name = packs::showResultName(result);
    engine::log::info(name);
    if (result != packs::ShowResult::Finished) {
        engine::log::info("No award given. Result was :: " + name);
        return;
    }
    // Paid before the reload below, so that the reloaded scene reads the new balance.
    payReward(prefs());
    engine::log::info("Watched full Video . Result was :: " + name);
    // Whatever screen is up, even a mission in progress, comes back with the new cash.
    engine::SceneManager& scenes = engine().scenes();
    // Loads the current scene again by its own index, so it starts over. This manager survives
    // through keepAlive, and a copy that comes with the scene removes itself in onCreate.
    scenes.loadAsync(scenes.currentIndex());
}

// --- Combined ----------------------------------------------------------------------------

void AdsManager::ShowTrinelVessa() {
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        return;
    }
    packs::VideoAdService* video = services().video();
    if (video && video->isReady()) {
        ShowRewardedVessaADS();
        requestInterstitial();
    }
}

// The opposite preference: the service's video first, here without a reward, then the
// interstitial, which may appear later once its load is done.
void AdsManager::showVessaTrinel() {
    packs::VideoAdService* video = services().video();
    if (video && video->isReady())
        video->show();
    else
        ShowInterstitail();
}

ENGINE_COMPONENT(AdsManager) {
    t.about("the one ad manager of a run: shows and hides the banners, interstitials and rewarded videos for "
            "every screen");
    ENGINE_FIELD(showTrinelInsterstitial)
        .about("show the interstitial as soon as the pending one has loaded");
    ENGINE_FIELD(rewardedVideoID).about("the rewarded video's ad unit, remembered for the next request");
    t.op("initTrinelBanner", &AdsManager::initTrinelBanner);
    t.op("initTrinelBannerMedium", &AdsManager::initTrinelBannerMedium);
    t.op("showBanner", &AdsManager::showBanner);
    t.op("hideBanner", &AdsManager::hideBanner);
    t.op("showBannerMediums", &AdsManager::showBannerMediums);
    t.op("hideBannerMedium", &AdsManager::hideBannerMedium);
    t.op("initTrinelInterstitial", &AdsManager::initTrinelInterstitial);
    t.op("requestInterstitial", &AdsManager::requestInterstitial);
    t.op("ShowInterstitail", &AdsManager::ShowInterstitail);
    t.op("HideTrinelInterstitial", &AdsManager::HideTrinelInterstitial);
    t.op("showTrinel", &AdsManager::showTrinel);
    t.op("RequestRewardBasedVideo", &AdsManager::RequestRewardBasedVideo);
    t.op("ShowRewardBasedVideo", &AdsManager::ShowRewardBasedVideo);
    t.op("InitVessaadd", &AdsManager::InitVessaadd);
    t.op("ShowVessaADS", &AdsManager::ShowVessaADS);
    t.op("showVessa", &AdsManager::showVessa);
    t.op("ShowRewardedVessaADS", &AdsManager::ShowRewardedVessaADS);
    t.op("showRewardedVessa", &AdsManager::showRewardedVessa);
    t.op("ShowTrinelVessa", &AdsManager::ShowTrinelVessa);
    t.op("showVessaTrinel", &AdsManager::showVessaTrinel);
    t.op("HandleRewardBasedVideoLoaded", &AdsManager::HandleRewardBasedVideoLoaded);
    t.op("HandleRewardBasedVideoFailedToLoad", &AdsManager::HandleRewardBasedVideoFailedToLoad);
    t.op("HandleRewardBasedVideoOpened", &AdsManager::HandleRewardBasedVideoOpened);
    t.op("HandleRewardBasedVideoStarted", &AdsManager::HandleRewardBasedVideoStarted);
    t.op("HandleRewardBasedVideoClosed", &AdsManager::HandleRewardBasedVideoClosed);
    t.op("trinelClosed", &AdsManager::trinelClosed);
}

} // namespace game
