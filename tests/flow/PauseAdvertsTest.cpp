// The adverts a mission asks for: an interstitial 16 frame ticks after each successful pause
// and once at the end of a mission, with the top banner; none for a refused pause.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/AdsManager.h"
#include "ads/adInitialize.h"
#include "common/TargetBunker.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "flow/Pause.h"
#include "packs/ads/AdServices.h"
#include "packs/ads/BannerView.h"
#include "packs/ads/FakeAdvertSdk.h"
#include "packs/ads/FakeVideoAdService.h"
#include "tests/support/GameAssetComponents.h"

using namespace engine;
using namespace game;
using Kind = packs::AdUnit::Kind;

namespace {

class PauseAdverts : public ::testing::Test {
public:
    void SetUp() override {
        e = overGameAssets();
        auto s = std::make_unique<packs::FakeAdvertSdk>();
        sdk = s.get();
        packs::AdServices::of(*e).install(std::move(s), std::make_unique<packs::FakeVideoAdService>());
        ASSERT_EQ(e->scenes().loadBuildList(), "");
        ASSERT_EQ(e->scenes().loadNow("MissionAds"), "");
        e->frame(dt);
        sdk->completeLoads(); // every advert is ready
        pause = e->world().findByName("controller")->getComponent<Pause>();
    }
    void TearDown() override { e.reset(); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) e->frame(dt);
    }
    int interstitials() const { return sdk->shows(Kind::Interstitial); }
    bool topBannerShown() { return AdsManager::Instance(e->world())->bannerView->isVisible(); }

    static constexpr double dt = 1.0 / 64;
    packs::FakeAdvertSdk* sdk = nullptr;
    std::unique_ptr<Engine> e;
    Pause* pause = nullptr;
};

} // namespace

TEST_F(PauseAdverts, EachSuccessfulPauseAsksForAnInterstitialSixteenFramesLater) {
    EXPECT_FALSE(topBannerShown()); // a mission start hides the banners
    pause->pause();
    // Checking after 15 frames and again one later pins the advert to exactly the sixteenth.
    step(15);
    EXPECT_EQ(interstitials(), 0);
    step(1);
    EXPECT_EQ(interstitials(), 1);
    EXPECT_FALSE(topBannerShown()); // a pause shows no banner
}

TEST_F(PauseAdverts, ARefusedPauseAsksForNothing) {
    e->clock().setScale(0.5f);
    pause->pause();
    // Well past the sixteen frames, so a late advert would be counted.
    step(40);
    EXPECT_EQ(interstitials(), 0);
}

TEST_F(PauseAdverts, BothEndingsInOneMissionAskOnceAndShowTheBannerOnce) {
    // Destroying the enemies completes the mission, and two frames later the player's own loss
    // ends it a second time. Both dialogs show, but the second ending adds no advert.
    for (SceneObject* o : e->world().findAllWithTag("Enemy")) o->getComponent<TargetBunker>()->Damage(1000);
    step(2);
    e->world().findWithTag("Player")->getComponent<TargetBunker>()->Damage(1000);
    step(40);
    EXPECT_TRUE(e->world().findByPath("Canvas/Complete")->activeSelf());
    EXPECT_TRUE(e->world().findByPath("Canvas/GameOver")->activeSelf());
    EXPECT_EQ(interstitials(), 1);
    EXPECT_TRUE(topBannerShown());
    // Leaving hides both banners again.
    pause->Menu();
    EXPECT_FALSE(topBannerShown());
}
