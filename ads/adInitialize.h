#pragma once
// The start-up component: it holds the ad unit ids and, once per program run, has the ad
// manager create and request every advert. Its operations are one-line calls for buttons.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "packs/ads/AdTypes.h"

namespace game {

class adInitialize : public engine::Component {
public:
    std::string BannerId;
    std::string InterstitialId;
    std::string vessaid;
    std::string trinelRewardedVideo;
    // Class-wide, one copy for the engine's world.
    struct Statics {
        bool initializeOnce = true; // cleared by the first start-up of the run
    };
    static Statics& statics(engine::Engine& engine) { return engine.classWide<Statics>(); }
    // How the simulated advert services behave in this build: seconds a load takes in real
    // time, and the share of loads that find an advert.
    float adLatency = packs::AdSettings{}.latency;
    float adFillRate = packs::AdSettings{}.fillRate;

    void onCreate() override;

    void hideInterstitial();
    void requestTrinelRewarded();
    void showTrinelRewarded();
    void showTrinelBanner();
    void hideTrinelBanner();
    void showTrinelInterstitial();
    void showVessaAD();
};

} // namespace game
