// A full-screen advert over a mission never gives the game a tap meant for it: not the tap
// that closes it, not one that lands just after it closed by itself, and it never closes by
// itself from under a finger.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/input/Input.h"
#include "packs/ads/AdLayout.h"
#include "packs/ads/AdServices.h"
#include "packs/ads/InterstitialAd.h"
#include "packs/ads/SimulatedAdvertSdk.h"
#include "tests/support/MissionRig.h"

using namespace engine;

namespace {

class AdvertTaps : public uitest::MissionRig {
public:
    void SetUp() override {
        MissionRig::SetUp();
        packs::AdServices& ads = packs::AdServices::of(e);
        ads.configure(0, 1);
        ads.installSimulated();
        ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
        advert = ads.sdk()->createInterstitial("house-interstitial");
        advert->loadAd({});
        frame();
        ASSERT_TRUE(advert->isLoaded());
        pauseButton = uitest::pointOf(e, "HUD/TopBar/PauseButton");
    }
    void show() {
        advert->show();
        ASSERT_TRUE(e.suspended());
        frame();
    }
    void finger(PointerPhase phase, Vec2 at, int id = 0) {
        FrameInput in;
        in.pointers.push_back({id, phase, at});
        frame(std::move(in));
    }
    bool paused() { return active("controller/PauseMenu"); }

    std::shared_ptr<packs::InterstitialAd> advert;
    Vec2 pauseButton;
};

TEST_F(AdvertTaps, TheTapThatClosesTheAdvertEndsThere) {
    ASSERT_NO_FATAL_FAILURE(show());
    const Rect close = packs::adlayout::closeControl(e.screenSize(), e.safeArea());
    const Vec2 on{close.x + close.width / 2, close.y + close.height / 2};
    finger(PointerPhase::Began, on);
    EXPECT_FALSE(e.suspended());
    finger(PointerPhase::Moved, pauseButton);
    EXPECT_TRUE(e.input().frame().pointers.empty()) << "the game never sees that finger";
    finger(PointerPhase::Ended, pauseButton);
    EXPECT_TRUE(e.input().frame().pointers.empty());
    EXPECT_FALSE(paused());
}

// A tap aimed at the close control that lands after the advert went by itself: within the
// guard it reaches nothing, after it the game has its taps again.
TEST_F(AdvertTaps, ATapJustAfterTheAdvertClosedItselfReachesNothing) {
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_TRUE(until([&] { return !e.suspended(); }, 10));
    seconds(0.2);
    tapScreen(pauseButton);
    EXPECT_FALSE(paused()) << "0.2 s after it closed";
    seconds(0.1);
    tapScreen(pauseButton);
    EXPECT_TRUE(paused()) << "the guard is over";
}

TEST_F(AdvertTaps, AnAdvertNeverClosesItselfUnderAFinger) {
    ASSERT_NO_FATAL_FAILURE(show());
    finger(PointerPhase::Began, {100, 400}); // on the advert, not on its control
    seconds(10);
    EXPECT_TRUE(e.suspended()) << "held on past its time";
    finger(PointerPhase::Ended, pauseButton);
    EXPECT_FALSE(e.suspended()) << "gone once the screen is let go";
    EXPECT_FALSE(paused());
}

} // namespace
