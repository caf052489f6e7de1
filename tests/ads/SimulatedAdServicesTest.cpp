// The simulated advert services of this build: loads in real time at a fill rate, banners
// placed and tapped, full-screen adverts over the suspended game, the command-line
// choice, and the start-up scene run headless with and without fill.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/adInitialize.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Gui.h"
#include "packs/ads/AdLayout.h"
#include "packs/ads/AdServices.h"
#include "packs/ads/BannerView.h"
#include "packs/ads/InterstitialAd.h"
#include "packs/ads/RewardBasedVideoAd.h"
#include "packs/ads/SimulatedAdvertSdk.h"
#include "packs/ads/SimulatedVideoAdService.h"
#include "tests/support/TestEngines.h"

using packs::AdPosition;
using packs::AdServices;
using packs::AdSize;
using packs::ShowResult;
namespace layout = packs::adlayout;

namespace {

// Time in these tests moves in whole frames of this length, so durations are best read as frame
// counts: 1 s is 60 frames.
constexpr double kFrame = 1.0 / 60;

engine::Vec2 centre(const engine::Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

class SimulatedAdServicesTest : public ::testing::Test {
protected:
    void TearDown() override { e.reset(); }

    // A fresh engine with the simulated services, set up as the runner does.
    void start(float latency, float fill, std::optional<packs::AdsChoice> commandLine = std::nullopt) {
        e = withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
        AdServices& s = services();
        if (commandLine) s.choose(*commandLine);
        s.configure(latency, fill);
        s.installSimulated();
        sdk = static_cast<packs::SimulatedAdvertSdk*>(s.sdk());
        video = static_cast<packs::SimulatedVideoAdService*>(s.video());
    }
    AdServices& services() { return AdServices::of(*e); }
    void run(double seconds) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) e->frame(kFrame);
    }
    void press(engine::Vec2 at) {
        engine::FrameInput in;
        in.pointers.push_back({0, engine::PointerPhase::Began, at});
        e->frame(kFrame, std::move(in));
    }
    // Down in one frame, up in the next.
    void tap(engine::Vec2 at) {
        for (auto phase : {engine::PointerPhase::Began, engine::PointerPhase::Ended}) {
            engine::FrameInput in;
            in.pointers.push_back({0, phase, at});
            e->frame(kFrame, std::move(in));
        }
    }
    // Drawn in the last frame: the first draw with this look, or the draw of this look in `at`.
    const engine::Gui::TextureDraw* drawn(const engine::GuiLook& look) const {
        for (const auto& d : e->gui().textureDraws())
            if (d.texture == look.texture && d.color.exactlyEquals(look.color) && d.alpha == look.alpha)
                return &d;
        return nullptr;
    }
    bool drawnAt(const engine::Rect& at, const engine::GuiLook& look) const {
        for (const auto& d : e->gui().textureDraws())
            if (d.rect == at && d.texture == look.texture && d.color.exactlyEquals(look.color)) return true;
        return false;
    }
    engine::Vec2 screen() const { return e->screenSize(); }

    std::unique_ptr<engine::Engine> e;
    packs::SimulatedAdvertSdk* sdk = nullptr;
    packs::SimulatedVideoAdService* video = nullptr;
    engine::LogCapture log;
};

// Loads count real time, so a time scale of 0 must not hold them up. The second request, made
// while the first is pending, must not bring a second answer.
TEST_F(SimulatedAdServicesTest, LoadsAnswerOnceAfterTheLatencyInRealTimeEvenWithTheGamePaused) {
    start(1.0f, 1.0f);
    auto ad = sdk->createInterstitial("house-interstitial");
    int loaded = 0;
    ad->OnAdLoaded.add([&] { ++loaded; });
    e->clock().setScale(0);
    ad->loadAd({});
    ad->loadAd({}); // answered by the pending request
    // 57 frames, just short of the 1 s latency. The next 6 frames carry it past.
    run(0.95);
    EXPECT_FALSE(ad->isLoaded());
    run(0.1);
    EXPECT_TRUE(ad->isLoaded());
    // Leaves room for a second answer, which would raise the counter if the repeated request had
    // been queued.
    run(2);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(sdk->pendingLoads(), 0u);
}

// At a rate of 0.25, 200 loads should fill about 50. The standard deviation is about 6, so the
// range from 30 to 70 is wide enough for chance and still catches a wrong rate.
TEST_F(SimulatedAdServicesTest, FillRateDecidesHowManyLoadsFindAnAdvert) {
    struct Case {
        float fill;
        int atLeast, atMost;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 200, 200}, Case{0.25f, 30, 70}}) {
        SCOPED_TRACE(c.fill);
        TearDown();
        SetUp();
        start(0, c.fill);
        std::vector<std::shared_ptr<packs::InterstitialAd>> ads;
        for (int i = 0; i < 200; ++i) {
            // A new advert for each load, because a second request on the same one would be
            // answered by the first.
            ads.push_back(sdk->createInterstitial("house-interstitial"));
            ads.back()->loadAd({});
        }
        // With no latency a single frame is enough to answer all 200.
        run(kFrame);
        int filled = 0;
        for (auto& a : ads) {
            EXPECT_NE(a->state(), packs::AdUnit::State::Loading);
            filled += a->isLoaded();
        }
        EXPECT_GE(filled, c.atLeast);
        EXPECT_LE(filled, c.atMost);
    }
}

// Each failure has its own message, and the handler is the place where the caller learns it.
TEST_F(SimulatedAdServicesTest, AFailedLoadSaysWhy) {
    start(0, 0);
    auto v = sdk->rewardBasedVideo();
    std::vector<std::string> messages;
    v->OnAdFailedToLoad.add([&](const std::string& m) { messages.push_back(m); });
    v->loadAd({}, "house-rewarded");
    run(kFrame);
    // With the rate raised to 1 the second failure cannot come from the fill rate, so its message
    // must name another cause.
    services().configure(0, 1);
    v->loadAd({}, "");
    run(kFrame);
    EXPECT_EQ(messages, (std::vector<std::string>{"No fill", "Invalid ad unit id"}));
    EXPECT_FALSE(v->isLoaded());
}

TEST_F(SimulatedAdServicesTest, InterstitialShowsOverTheSuspendedGameUntilClosed) {
    for (bool tapClose : {true, false}) {
        SCOPED_TRACE(tapClose ? "closed by its control" : "closed by itself");
        TearDown();
        SetUp();
        start(0, 1);
        auto ad = sdk->createInterstitial("house-interstitial");
        int closed = 0;
        ad->OnAdClosed.add([&] { ++closed; });
        ad->loadAd({});
        run(1);
        const double gameTime = e->clock().nowPrecise();

        ad->show();
        ASSERT_TRUE(e->suspended());
        EXPECT_EQ(ad->state(), packs::AdUnit::State::Showing);
        run(1);
        EXPECT_TRUE(drawn(layout::kInterstitialLook));
        const auto* close = drawn(layout::kCloseLook);
        ASSERT_TRUE(close);
        EXPECT_EQ(close->rect, layout::closeControl(screen(), {}));
        tap(centre(engine::Rect{0, 200, 400, 200})); // not on the control
        EXPECT_TRUE(e->suspended());
        if (tapClose) {
            press(centre(close->rect));
        } else {
            run(4.8);
            EXPECT_TRUE(e->suspended()) << "still within its six seconds";
            int more = 0;
            for (; more < 60 && e->suspended(); ++more) e->frame(kFrame);
            EXPECT_NEAR(more, 12, 1) << "closes itself at six seconds";
        }
        EXPECT_FALSE(e->suspended());
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(ad->isLoaded()) << "a shown advert is used up";
        EXPECT_DOUBLE_EQ(e->clock().nowPrecise(), gameTime) << "no game time passed behind the advert";
        e->frame(kFrame);
        EXPECT_NEAR(e->clock().nowPrecise(), gameTime + kFrame, 1e-9) << "and none jumps on resume";
        EXPECT_FALSE(drawn(layout::kInterstitialLook));
        ad->show();
        EXPECT_FALSE(e->suspended()) << "nothing loaded, nothing shown";
    }
}

TEST_F(SimulatedAdServicesTest, FullScreenAdvertsCountRealTimeHoweverSlowTheFrames) {
    // A slow phone in the browser draws a few frames a second: the advert still lasts its
    // seconds of the player's time, not of capped frame time.
    start(0, 1);
    auto ad = sdk->createInterstitial("house-interstitial");
    ad->loadAd({});
    run(1);
    ad->show();
    ASSERT_TRUE(e->suspended());
    int frames = 0;
    for (; frames < 100 && e->suspended(); ++frames) e->frame(0.25);
    EXPECT_EQ(frames, 1 + 24) << "the opening frame, then six seconds at four frames a second";
}

// Records the events in order for a video watched to its end and for one skipped. The lists may
// differ only by the reward.
TEST_F(SimulatedAdServicesTest, RewardedVideoReportsEachEventOnceAndRewardsOnlyAWatchedVideo) {
    start(0, 1);
    auto v = sdk->rewardBasedVideo();
    // Asking twice returns the same object, so handlers attached through one handle serve them
    // all.
    EXPECT_EQ(v, sdk->rewardBasedVideo());
    std::vector<std::string> events;
    v->OnAdOpening.add([&] { events.push_back("opening"); });
    v->OnAdStarted.add([&] { events.push_back("started"); });
    v->OnAdRewarded.add([&](const packs::Reward& r) { events.push_back("rewarded " + r.type); });
    v->OnAdClosed.add([&] { events.push_back("closed"); });
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "skipped");
        events.clear();
        // Needed in each round, because showing the video uses it up.
        v->loadAd({}, "house-rewarded");
        run(kFrame);
        ASSERT_TRUE(v->isLoaded());
        v->show();
        run(1);
        const auto* bar = drawn(layout::kCountdownLook);
        ASSERT_TRUE(bar);
        const float widthAfterOne = bar->rect.width;
        run(1);
        EXPECT_LT(drawn(layout::kCountdownLook)->rect.width, widthAfterOne);
        // Two seconds have passed. Another 3.1 go just beyond the video's five, while the skip
        // control ends it early.
        if (watch)
            run(3.1);
        else
            tap(centre(drawn(layout::kSkipLook)->rect));
        EXPECT_FALSE(e->suspended());
        std::vector<std::string> expected{"opening", "started", "closed"};
        // Index 2 lies between started and closed: the reward has to arrive before the close.
        if (watch) expected.insert(expected.begin() + 2, "rewarded coins");
        EXPECT_EQ(events, expected);
        run(1);
        EXPECT_EQ(events, expected) << "nothing more after the close";
    }
}

TEST_F(SimulatedAdServicesTest, BannerSizesFollowTheScreenAndItsDensity) {
    struct Case {
        engine::Vec2 screen;
        AdSize size;
        AdPosition position;
        engine::Rect rect;
    };
    const Case cases[] = {
        {{1280, 720}, AdSize::SmartBanner, AdPosition::Top, {0, 0, 1280, 64}},
        {{1280, 720}, AdSize::MediumRectangle, AdPosition::TopRight, {680, 0, 600, 500}},
        {{720, 1280}, AdSize::SmartBanner, AdPosition::Top, {0, 0, 720, 100}},
        {{720, 1280}, AdSize::MediumRectangle, AdPosition::TopRight, {120, 0, 600, 500}},
        {{320, 480}, AdSize::SmartBanner, AdPosition::Top, {0, 0, 320, 50}},
        {{320, 480}, AdSize::MediumRectangle, AdPosition::Top, {10, 0, 300, 250}},
        {{1080, 2520}, AdSize::SmartBanner, AdPosition::Top, {0, 0, 1080, 270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " size " << int(c.size));
        EXPECT_EQ(layout::bannerRect(c.size, c.position, c.screen, {}), c.rect);
    }
}

TEST_F(SimulatedAdServicesTest, BannersDrawWhereTheyArePlacedOnceShownAndLoadedAndTakeTaps) {
    start(0, 1);
    auto top = sdk->createBanner("house-banner", AdSize::SmartBanner, AdPosition::Top);
    auto medium = sdk->createBanner("house-banner", AdSize::MediumRectangle, AdPosition::TopRight);
    medium->hide();
    e->frame(kFrame);
    EXPECT_TRUE(e->gui().textureDraws().empty()) << "nothing loaded yet";
    top->loadAd({});
    medium->loadAd({});
    run(kFrame * 2);
    const engine::Rect topRect = layout::bannerRect(AdSize::SmartBanner, AdPosition::Top, screen(), {});
    const engine::Rect mediumRect =
        layout::bannerRect(AdSize::MediumRectangle, AdPosition::TopRight, screen(), {});
    EXPECT_TRUE(drawnAt(topRect, layout::kBannerLook));
    EXPECT_FALSE(drawnAt(mediumRect, layout::kBannerLook)) << "hidden before it loaded";
    EXPECT_EQ(e->reservedArea(), (engine::SafeArea{.top = topRect.height}))
        << "the UI keeps clear of the banner";

    tap(centre(topRect));
    tap({10, topRect.height + 10});
    EXPECT_EQ(top->clicks(), 1);
    top->hide();
    tap(centre(topRect));
    EXPECT_EQ(top->clicks(), 1);
    EXPECT_FALSE(drawnAt(topRect, layout::kBannerLook));

    medium->show();
    e->frame(kFrame);
    EXPECT_TRUE(drawnAt(mediumRect, layout::kBannerLook));
    EXPECT_EQ(e->reservedArea(), engine::SafeArea{}) << "a box in the corner keeps no strip";
    medium.reset();
    e->frame(kFrame);
    EXPECT_TRUE(e->gui().textureDraws().empty()) << "a banner nobody holds is gone";
}

TEST_F(SimulatedAdServicesTest, VideoServiceFetchesShowsReportsOnceAndFetchesTheNext) {
    start(1, 1);
    EXPECT_FALSE(video->isInitialized());
    video->initialize("house-game");
    video->initialize("another-game");
    EXPECT_EQ(video->gameId(), "house-game");
    run(0.95);
    EXPECT_FALSE(video->isReady());
    run(0.1);
    ASSERT_TRUE(video->isReady());

    std::vector<ShowResult> results;
    auto report = [&](ShowResult r) { results.push_back(r); };
    video->show(report);
    EXPECT_TRUE(e->suspended());
    EXPECT_FALSE(video->isReady());
    run(5.1);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});
    EXPECT_FALSE(e->suspended());

    video->show(report); // the next one is still being fetched
    EXPECT_EQ(results.size(), 1u) << "the refusal comes from the main loop, not from inside the call";
    e->frame(kFrame);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Finished, ShowResult::Failed}));

    run(1.05);
    ASSERT_TRUE(video->isReady());
    video->show(report);
    run(0.5);
    tap(centre(layout::skipControl(screen(), {})));
    EXPECT_EQ(results,
              (std::vector<ShowResult>{ShowResult::Finished, ShowResult::Failed, ShowResult::Skipped}));
    EXPECT_FALSE(e->suspended());

    run(1.05);
    ASSERT_TRUE(video->isReady());
    video->show(); // without a report
    EXPECT_TRUE(e->suspended());
    run(5.1);
    EXPECT_FALSE(e->suspended());
    EXPECT_EQ(results.size(), 3u);
}

// Neither case can produce a video, and the service must go on without one.
TEST_F(SimulatedAdServicesTest, VideoServiceWithoutFillOrGameIdIsNeverReadyAndNeverStalls) {
    struct Case {
        float fill;
        const char* gameId;
    };
    for (const Case& c : {Case{0, "house-game"}, Case{1, ""}}) {
        SCOPED_TRACE(c.gameId);
        TearDown();
        SetUp();
        start(0.5f, c.fill);
        video->initialize(c.gameId);
        bool everReady = false;
        for (int i = 0; i < 600; ++i) {
            e->frame(kFrame);
            // Gathered over every frame, since a check at the end would miss a video that was
            // ready for a moment.
            everReady |= video->isReady();
        }
        EXPECT_FALSE(everReady);
        // 600 frames make 10 s of game time, so none of them was spent suspended.
        EXPECT_NEAR(e->clock().nowPrecise(), 10.0, 1e-6);
    }
}

TEST_F(SimulatedAdServicesTest, CommandLineChoiceParsesAndWinsOverSceneData) {
    struct Case {
        const char* arg;
        bool ok;
        bool off = false;
        std::optional<float> fill = std::nullopt;
    };
    const Case cases[] = {
        {"off", true, true},
        {"fill=0", true, false, 0.0f},
        {"fill=1", true, false, 1.0f},
        {"fill=0.25", true, false, 0.25f},
        {"fill=", false},
        {"fill=1.5", false},
        {"fill=-0.1", false},
        {"fill=abc", false},
        {"fill=0.5x", false},
        {"fill=nan", false},
        {"on", false},
        {"", false},
        {"Fill=1", false},
        {"fill= 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const auto choice = packs::parseAdsArg(c.arg);
        ASSERT_EQ(choice.has_value(), c.ok);
        if (!choice) continue;
        EXPECT_EQ(choice->off, c.off);
        EXPECT_EQ(choice->fillRate, c.fill);
    }

    start(2, 0.5f);
    EXPECT_EQ(services().settings().fillRate, 0.5f);
    services().choose(*packs::parseAdsArg("fill=0.25"));
    services().configure(-1, 1);
    EXPECT_EQ(services().settings().fillRate, 0.25f) << "the command line wins";
    EXPECT_EQ(services().settings().latency, 0.0f);

    start(1, 1, packs::parseAdsArg("off"));
    EXPECT_TRUE(services().turnedOff());
    EXPECT_EQ(services().sdk(), nullptr);
    EXPECT_EQ(services().video(), nullptr);
}

// The start-up scene run as a headless run would: its buttons pressed as a player would,
// with every advert filled and with none.
TEST_F(SimulatedAdServicesTest, StartUpSceneRunsHeadlessWithAndWithoutFill) {
    for (const char* arg : {"fill=1", "fill=0"}) {
        SCOPED_TRACE(arg);
        TearDown();
        SetUp();
        const auto choice = packs::parseAdsArg(arg);
        ASSERT_TRUE(choice);
        start(0, 1, choice); // the scene's own settings apply at start-up, less the command line's fill
        ASSERT_EQ(e->scenes().loadBuildList(), "");
        ASSERT_EQ(e->scenes().loadNow("AdsCheck"), "");
        const bool fill = std::string(arg) == "fill=1";

        struct Press {
            int frame;
            const char* button;
        };
        // Spaced so that each advert is over before the next press. The five-second video from
        // frame 120 ends near 420, the one from 600 near 900, and the six-second interstitial from
        // 1080 near 1440, inside the 1800 frames.
        const Press presses[] = {{120, "Canvas/ShowBanner"},
                                 {120, "Canvas/WatchVideo"},
                                 {600, "Canvas/ShowVideo"},
                                 {1080, "Canvas/ShowInterstitial"}};
        int suspendedFrames = 0;
        for (int f = 0; f < 1800; ++f) {
            // Each button gets true on its frame and false on the next, which makes one press and
            // one release.
            for (const Press& p : presses)
                if (f == p.frame || f == p.frame + 1)
                    e->queueUiPress(e->world().findByPath(p.button), f == p.frame);
            e->frame(kFrame);
            suspendedFrames += e->suspended();
        }
        EXPECT_FALSE(e->suspended());
        game::AdsManager* ads = game::AdsManager::Instance(e->world());
        ASSERT_TRUE(ads);
        if (fill) {
            // A rewarded video (5 s), a service video (5 s) and an interstitial (6 s) were watched.
            EXPECT_NEAR(suspendedFrames, 16 * 60, 6);
            // One payment of 100, from the rewarded video. The service video shown by the other
            // button adds nothing here.
            EXPECT_EQ(e->prefs().getInt("cash", 0), 100);
            EXPECT_TRUE(log.contains("HandleRewardBasedVideoRewarded event received for 10 coins"));
            EXPECT_TRUE(log.contains("interstitial closed."));
            EXPECT_TRUE(ads->bannerView->isOnScreen());
            EXPECT_TRUE(ads->rewardBasedVideo->isLoaded()) << "the next video is ready";
        } else {
            // With nothing to show, no press may suspend the game even for a frame.
            EXPECT_EQ(suspendedFrames, 0);
            EXPECT_EQ(e->prefs().getInt("cash", 0), 0);
            EXPECT_TRUE(
                log.contains("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
            EXPECT_TRUE(log.contains("Reward based video ad is not ready yet."));
            EXPECT_FALSE(ads->bannerView->isOnScreen());
        }
        // Game time is the number of frames not spent behind an advert. With fill about 840 of the
        // 1800 remain, or 14 s; without fill it is the full 30 s.
        EXPECT_NEAR(e->clock().nowPrecise(), (1800 - suspendedFrames) * kFrame, 1e-6);
        EXPECT_EQ(e->scenes().currentName(), "AdsCheck");
    }
}

} // namespace
