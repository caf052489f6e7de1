#pragma once
// The one ad manager of a run. It lives from the first scene that holds it to the end of
// the program (of its engine), owns the handles of the banners, the interstitial and the
// rewarded video, and is what every screen calls, through Instance, to show and hide
// adverts. Rewarded videos of either service pay 100 "cash".
#include <memory>
#include <string>

#include "common/Adverts.h"
#include "packs/ads/AdTypes.h"
#include "packs/ads/BannerView.h"
#include "packs/ads/InterstitialAd.h"
#include "packs/ads/RewardBasedVideoAd.h"

namespace engine {
class Engine;
class World;
} // namespace engine

namespace packs {
class AdServices;
}

namespace game {

class AdsManager : public Adverts {
public:
    std::shared_ptr<packs::RewardBasedVideoAd> rewardBasedVideo;
    // Class-wide, one copy for the engine's world.
    struct Statics {
        AdsManager* _instance = nullptr;
        // The shared rewarded video the handlers are on. It is one object for the whole run
        // and keeps its listeners, so attaching again would pay every reward more than once.
        std::weak_ptr<packs::RewardBasedVideoAd> handlersAttachedTo;
    };
    static Statics& statics(engine::Engine& engine);
    std::shared_ptr<packs::InterstitialAd> interstitial;
    std::shared_ptr<packs::BannerView> bannerView;
    std::shared_ptr<packs::BannerView> bannerViewmedium;
    bool showTrinelInsterstitial = false;
    std::string rewardedVideoID;

    // The singleton. When there is none yet, the first AdsManager among the loaded objects
    // becomes it (start-up may reach it before its own creation step). Null when no scene
    // holds one: callers check.
    static AdsManager* Instance(engine::World& world);

    void onCreate() override;
    void onDestroy() override;

    void initTrinelBanner(const std::string& id);
    void initTrinelBannerMedium(const std::string& id);
    void showBanner() override;
    void hideBanner() override;
    void showBannerMediums();
    void hideBannerMedium() override;

    void initTrinelInterstitial(const std::string& id);
    void requestInterstitial();
    void ShowInterstitail();
    void HideTrinelInterstitial();
    void showTrinel();

    void RequestRewardBasedVideo(const std::string& id);
    packs::AdRequest createAdRequest();
    void ShowRewardBasedVideo();

    void InitVessaadd(const std::string& gameId);
    void ShowVessaADS();
    void showVessa();
    void ShowRewardedVessaADS();
    void showRewardedVessa();

    void ShowTrinelVessa() override;
    void showVessaTrinel();

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const packs::Reward& reward);
    void trinelClosed();
    // How a rewarded service video ended.
    void HandleVessaResult(packs::ShowResult result);

protected:
    Adverts* manager() override;

private:
    static void keepAlive(AdsManager& manager);
    static void attachRewardHandlers(engine::Engine& engine, packs::RewardBasedVideoAd& video);
    packs::AdServices& services() const;
};

} // namespace game
