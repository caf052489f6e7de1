// The ad manager, its start-up and the watch-video button over the fake services, which
// answer loads and end adverts only when a test says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/adInitialize.h"
#include "ads/watchvideoo.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "packs/ads/AdServices.h"
#include "packs/ads/FakeAdvertSdk.h"
#include "packs/ads/FakeVideoAdService.h"
#include "tests/support/TestEngines.h"

using game::adInitialize;
using game::AdsManager;
using Kind = packs::AdUnit::Kind;

namespace {

// A memory store that also notes the cash it holds at each flush.
class FlushRecordingPrefs final : public engine::PreferencesBackend {
public:
    // The list belongs to the caller and is held by reference, so it must outlive this store.
    explicit FlushRecordingPrefs(std::vector<std::int32_t>& flushes) : flushes_(flushes) {}
    bool has(std::string_view key) const override { return inner_->has(key); }
    bool get(std::string_view key, std::int32_t& out) const override { return inner_->get(key, out); }
    bool set(std::string_view key, std::int32_t value) override { return inner_->set(key, value); }
    // Notes the balance at the moment of the flush, which lets a test tell a credit written before
    // the flush from one written after it.
    bool flush() override {
        std::int32_t cash = 0;
        inner_->get("cash", cash);
        flushes_.push_back(cash);
        return true;
    }
    std::vector<std::pair<std::string, std::int32_t>> all() const override { return inner_->all(); }

private:
    std::unique_ptr<engine::PreferencesBackend> inner_ = engine::makeMemoryPreferences();
    std::vector<std::int32_t>& flushes_;
};

class AdsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        e = withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
        e->prefs().setBackend(std::make_unique<FlushRecordingPrefs>(flushes));
        auto s = std::make_unique<packs::FakeAdvertSdk>();
        auto v = std::make_unique<packs::FakeVideoAdService>();
        sdk = s.get();
        video = v.get();
        packs::AdServices::of(*e).install(std::move(s), std::move(v));
        ASSERT_EQ(e->scenes().loadBuildList(), "");
    }
    void TearDown() override { e.reset(); }

    // A failed ASSERT here leaves this helper but not the test that called it, so the caller
    // carries on after the failure is recorded.
    void startUp() { ASSERT_EQ(e->scenes().loadNow("AdsCheck"), ""); }
    // Dereferences without a check: call it only when a manager exists, which in most tests means
    // after startUp.
    AdsManager& ads() { return *AdsManager::Instance(e->world()); }
    adInitialize& init() { return *e->world().findByPath("AdsInit")->getComponent<adInitialize>(); }
    int cash() const { return e->prefs().getInt("cash", 0); }
    // The manager's own lines, without the services' "advert ..." lines.
    std::vector<std::string> managerLines() const {
        std::vector<std::string> out;
        for (const std::string& l : log.lines())
            if (l.rfind("advert ", 0) != 0) out.push_back(l);
        return out;
    }
    int linesStartingWith(const std::string& prefix) const {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        return int(std::count_if(log.lines().begin(), log.lines().end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.0 / 60);
    }
    // A duplicate whose destruction is merely due may still be counted, so tests run a frame
    // before they ask.
    int managersInWorld() const {
        int n = 0;
        for (engine::SceneObject* o : e->world().objects())
            if (!o->destroyed() && o->getComponent<AdsManager>()) ++n;
        return n;
    }

    // Declared before the engine and therefore destroyed after it, because the store inside the
    // engine keeps a reference to this list.
    std::vector<std::int32_t> flushes;
    packs::FakeAdvertSdk* sdk = nullptr;
    packs::FakeVideoAdService* video = nullptr;
    std::unique_ptr<engine::Engine> e;
    engine::LogCapture log;
};

// Follows one start-up from the scene's ids to the views, the load counts and the video service,
// then loads another scene to see that the manager outlives the one it came from.
TEST_F(AdsManagerTest, StartUpCreatesAndRequestsEveryAdvertWithTheSceneIds) {
    startUp();
    AdsManager& m = ads();
    ASSERT_TRUE(m.bannerView && m.bannerViewmedium && m.interstitial && m.rewardBasedVideo);
    EXPECT_EQ(m.bannerView->adUnitId(), "house-banner");
    EXPECT_EQ(m.bannerView->size(), packs::AdSize::SmartBanner);
    EXPECT_EQ(m.bannerView->position(), packs::AdPosition::Top);
    EXPECT_EQ(m.bannerViewmedium->adUnitId(), "house-banner"); // the top banner's id
    EXPECT_EQ(m.bannerViewmedium->size(), packs::AdSize::MediumRectangle);
    EXPECT_EQ(m.bannerViewmedium->position(), packs::AdPosition::TopRight);
    EXPECT_EQ(m.interstitial->adUnitId(), "house-interstitial");
    // The rewarded video is the SDK's own shared object, not one created for the manager, so both
    // must be the same pointer.
    EXPECT_EQ(m.rewardBasedVideo, sdk->rewardBasedVideo());
    EXPECT_EQ(m.rewardedVideoID, "house-rewarded");
    EXPECT_EQ(video->initializeCalls, 1);
    EXPECT_EQ(video->gameId, "house-game");
    // Two views make two loads, even though both carry the same unit id.
    EXPECT_EQ(sdk->loadsStarted(Kind::Banner), 2);
    EXPECT_EQ(sdk->loadsStarted(Kind::Interstitial), 1);
    EXPECT_EQ(sdk->loadsStarted(Kind::RewardedVideo), 1);
    // The class-wide flag is spent by the first start-up; this is what keeps a later load of the
    // scene from creating a second set of adverts.
    EXPECT_FALSE(adInitialize::statics(*e).initializeOnce);
    engine::SceneObject* managerObject = &m.object();
    ASSERT_EQ(e->scenes().loadNow("EngineCheck"), "");
    EXPECT_EQ(AdsManager::Instance(e->world()), &m);
    EXPECT_FALSE(managerObject->destroyed());
}

TEST_F(AdsManagerTest, NeitherBannerIsVisibleAfterStartUpEvenOnceLoaded) {
    startUp();
    // With both loads answered, a missing banner can no longer be put down to an advert that has
    // not arrived: the views must have been hidden.
    sdk->completeLoads();
    AdsManager& m = ads();
    ASSERT_TRUE(m.bannerView->isLoaded() && m.bannerViewmedium->isLoaded());
    EXPECT_FALSE(m.bannerView->isOnScreen());
    EXPECT_FALSE(m.bannerViewmedium->isOnScreen());
    m.showBanner();
    EXPECT_TRUE(m.bannerView->isOnScreen());
    EXPECT_FALSE(m.bannerViewmedium->isOnScreen());
    // Showing one banner does not hide the other. The top one goes because hideBanner is called
    // for it.
    m.showBannerMediums();
    m.hideBanner();
    EXPECT_FALSE(m.bannerView->isOnScreen());
    EXPECT_TRUE(m.bannerViewmedium->isOnScreen());
    m.hideBannerMedium();
    EXPECT_FALSE(m.bannerViewmedium->isVisible());
}

// Follows the money through the whole path: button, manager, SDK, reward handler, store and flush.
// Starting from 250, five credits of 100 must give 750, and a handler attached twice would show up
// as a larger sum or as extra lines.
TEST_F(AdsManagerTest, FiveRewardedVideosPayExactly500WithOneRewardLineAndOneFlushEach) {
    e->prefs().setInt("cash", 250);
    startUp();
    // Asking again, as the request button does, must not attach the handlers again.
    init().requestTrinelRewarded();
    init().requestTrinelRewarded();
    auto& button = *e->world().findByPath("Canvas/WatchVideo")->getComponent<game::watchvideoo>();
    for (int i = 0; i < 5; ++i) {
        sdk->completeLoads(Kind::RewardedVideo);
        ASSERT_TRUE(ads().rewardBasedVideo->isLoaded()) << i;
        button.watchvideo();
        ASSERT_EQ(sdk->showing(), ads().rewardBasedVideo.get()) << i;
        // True means watched to the end, so the reward comes before the close, and the close then
        // starts the load that the next round completes.
        sdk->finishShowing(true);
    }
    EXPECT_EQ(cash(), 750);
    EXPECT_EQ(linesStartingWith("HandleRewardBasedVideoRewarded event received for "), 5);
    // The line carries the advert's own amount of 10, while the balance rises by 100 for each
    // video.
    EXPECT_TRUE(log.contains("HandleRewardBasedVideoRewarded event received for 10 coins"));
    // Flushed after each credit, with the credit already in the store.
    EXPECT_EQ(flushes, (std::vector<std::int32_t>{350, 450, 550, 650, 750}));
    // Each close asked for the next video.
    EXPECT_EQ(ads().rewardBasedVideo->state(), packs::AdUnit::State::Loading);
    // One load at start-up and one after each of the five closes. The two extra requests above
    // found a load already pending and started none.
    EXPECT_EQ(sdk->loadsStarted(Kind::RewardedVideo), 6);
}

TEST_F(AdsManagerTest, RewardedVideoEventsLogTheirLinesAndAClosedOneAsksForTheNext) {
    startUp();
    sdk->completeLoads(Kind::RewardedVideo, false, "No fill");
    EXPECT_TRUE(log.contains("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
    EXPECT_EQ(sdk->pendingLoads(), 3u) << "a failed load is not retried";

    ads().RequestRewardBasedVideo(ads().rewardedVideoID);
    log.clear();
    sdk->completeLoads(Kind::RewardedVideo);
    ads().ShowRewardBasedVideo();
    sdk->finishShowing(false); // skipped: no reward
    EXPECT_EQ(managerLines(), (std::vector<std::string>{
                                  "HandleRewardBasedVideoLoaded event received.",
                                  "HandleRewardBasedVideoOpened event received",
                                  "HandleRewardBasedVideoStarted event received",
                                  "HandleRewardBasedVideoClosed event received",
                              }));
    EXPECT_EQ(cash(), 0);
    EXPECT_TRUE(flushes.empty());
    EXPECT_EQ(sdk->loadsStarted(Kind::RewardedVideo), 3);
}

// Walks down the fallback order. With no rewarded video and no service video the call only logs
// and requests again; once the service has a video, the same call shows that one and it pays the
// same 100.
TEST_F(AdsManagerTest, RewardedVideoNotLoadedFallsBackToTheServiceAndAsksAgain) {
    startUp();
    const int loadsBefore = sdk->loadsStarted(Kind::RewardedVideo);
    sdk->completeLoads(Kind::RewardedVideo, false);

    ads().ShowRewardBasedVideo(); // the service is not ready either
    EXPECT_EQ(sdk->shows(Kind::RewardedVideo), 0);
    EXPECT_EQ(video->resultShows, 0);
    // The failed load left nothing pending, so this request really starts a new one.
    EXPECT_EQ(sdk->loadsStarted(Kind::RewardedVideo), loadsBefore + 1);
    const std::vector<std::string> lines = managerLines();
    // Start-up and the failed load wrote lines of their own, so just the last two are compared.
    // The iterator arithmetic needs at least two lines to be there.
    const std::vector<std::string> tail(lines.end() - 2, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"VessaAD Failed to Fetch",
                                              "Reward based video ad is not ready yet."}));

    video->ready = true;
    ads().ShowRewardBasedVideo(); // the load is still pending
    EXPECT_EQ(video->resultShows, 1);
    video->finish(packs::ShowResult::Finished);
    EXPECT_EQ(cash(), 100);
}

// Runs the three outcomes a service video can report. Finished pays 100 and reloads the scene;
// Skipped and Failed write their lines and leave both the balance and the scene alone.
TEST_F(AdsManagerTest, ServiceVideoPaysAndReloadsOnlyWhenFinished) {
    struct Case {
        packs::ShowResult result;
        int cash;
        bool reloads;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {packs::ShowResult::Finished, 100, true, {"Finished", "Watched full Video . Result was :: Finished"}},
        {packs::ShowResult::Skipped, 0, false, {"Skipped", "No award given. Result was :: Skipped"}},
        {packs::ShowResult::Failed, 0, false, {"Failed", "No award given. Result was :: Failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(packs::showResultName(c.result));
        // Replaces the engine for each case. The log and the flush list are plain members and keep
        // their contents, which is why the log is cleared by hand further down.
        TearDown();
        SetUp();
        startUp();
        sdk->completeLoads(Kind::Interstitial, false); // so the combined call falls back to the service
        // A handle to an object that belongs to the scene. It stops existing when the scene is
        // reloaded, and that is how a reload is told apart: the scene's name is the same before
        // and after.
        engine::ObjectRef sceneObject = e->world().findByPath("AdsInit");
        AdsManager* manager = &ads();
        video->ready = true;
        manager->ShowTrinelVessa();
        ASSERT_EQ(video->resultShows, 1);
        log.clear();
        video->finish(c.result);
        EXPECT_EQ(cash(), c.cash);
        EXPECT_EQ(managerLines(), c.lines);
        // The result is reported from inside a callback; a few frames give a requested reload time
        // to happen.
        frames(10);
        EXPECT_EQ(sceneObject.exists(), !c.reloads);
        EXPECT_EQ(e->scenes().currentName(), "AdsCheck");
        // A reload brings a fresh scene but the same manager, and no second set of adverts.
        EXPECT_EQ(AdsManager::Instance(e->world()), manager);
        EXPECT_EQ(managersInWorld(), 1);
        // The reloaded scene holds the start-up component again, so these totals would rise if
        // start-up ran a second time.
        EXPECT_EQ(sdk->created(Kind::Interstitial), 1);
        EXPECT_EQ(video->initializeCalls, 1);
    }
}

// Asking for an interstitial that has not arrived arms a flag, and the load that answers shows the
// advert. Hiding before that load takes the request back.
TEST_F(AdsManagerTest, ShowInterstitailWithNothingLoadedShowsOnLoadUnlessHiddenFirst) {
    for (bool hideFirst : {false, true}) {
        SCOPED_TRACE(hideFirst ? "hidden before the load" : "left to show");
        TearDown();
        SetUp();
        startUp();
        init().showTrinelInterstitial();
        EXPECT_EQ(sdk->shows(Kind::Interstitial), 0);
        EXPECT_TRUE(ads().showTrinelInsterstitial);
        // Disarms the request only. The load itself stays pending and still completes below.
        if (hideFirst) init().hideInterstitial();
        sdk->completeLoads(Kind::Interstitial);
        EXPECT_EQ(sdk->shows(Kind::Interstitial), hideFirst ? 0 : 1);
        // False in both rounds: used up by the show in one, withdrawn by the hide in the other.
        EXPECT_FALSE(ads().showTrinelInsterstitial);
        // A later load does not show it by itself either.
        if (!hideFirst) sdk->finishShowing();
        // In the shown round the close has just requested a new advert, and this answers it. The
        // count staying at 1 proves that arming lasts for a single show.
        sdk->completeLoads(Kind::Interstitial);
        EXPECT_EQ(sdk->shows(Kind::Interstitial), hideFirst ? 0 : 1);
    }
}

// An advert that is already loaded is shown inside the call, so the flag is not left set to fire
// on some later load.
TEST_F(AdsManagerTest, ClosedInterstitialLogsAndIsRequestedAgain) {
    startUp();
    sdk->completeLoads(Kind::Interstitial);
    ads().ShowInterstitail(); // loaded: shows at once
    ASSERT_EQ(sdk->shows(Kind::Interstitial), 1);
    EXPECT_FALSE(ads().showTrinelInsterstitial);
    sdk->finishShowing();
    EXPECT_EQ(managerLines().back(), "interstitial closed.");
    // The start-up load and the one that the close asked for.
    EXPECT_EQ(sdk->loadsStarted(Kind::Interstitial), 2);
    EXPECT_EQ(ads().interstitial->state(), packs::AdUnit::State::Loading);
}

// Unlike ShowInterstitail, this call does not arm the flag: the advert it requests waits, loaded,
// until the call is made again.
TEST_F(AdsManagerTest, ShowTrinelWithNothingLoadedOnlyRequests) {
    startUp();
    // Answered with a failure first, because a load still pending would absorb the request this
    // test wants to count.
    sdk->completeLoads(Kind::Interstitial, false);
    ads().showTrinel();
    EXPECT_EQ(sdk->loadsStarted(Kind::Interstitial), 2);
    EXPECT_FALSE(ads().showTrinelInsterstitial);
    sdk->completeLoads(Kind::Interstitial);
    EXPECT_TRUE(ads().interstitial->isLoaded());
    EXPECT_EQ(sdk->shows(Kind::Interstitial), 0);
    ads().showTrinel();
    EXPECT_EQ(sdk->shows(Kind::Interstitial), 1);
}

// Checks the order of preference when both sources, one of them, or neither has something to show.
TEST_F(AdsManagerTest, ShowTrinelVessaPrefersTheInterstitialThenTheServiceThenNothing) {
    struct Case {
        const char* name;
        bool interstitialLoaded;
        bool serviceReady;
        int interstitialShows, serviceShows, newInterstitialLoads;
    };
    // The last column counts the interstitial requests made by the call. The service route also
    // asks for a new interstitial, while the route with nothing to show asks for none.
    const Case cases[] = {
        {"interstitial loaded", true, true, 1, 0, 0},
        {"service ready", false, true, 0, 1, 1},
        {"neither", false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        startUp();
        sdk->completeLoads(Kind::Interstitial, c.interstitialLoaded);
        video->ready = c.serviceReady;
        // Counts loads of every kind, so an unwanted banner or video request would be noticed too.
        const int loads = sdk->loadsStarted();
        log.clear();
        ads().ShowTrinelVessa();
        EXPECT_EQ(sdk->shows(Kind::Interstitial), c.interstitialShows);
        EXPECT_EQ(video->resultShows, c.serviceShows);
        // The service has a plain show and one that reports a result. This call must use the
        // latter, since the result decides the payment.
        EXPECT_EQ(video->plainShows, 0);
        EXPECT_EQ(sdk->loadsStarted(), loads + c.newInterstitialLoads);
        EXPECT_TRUE(managerLines().empty());
    }
}

// The opposite preference: the service comes first, and the interstitial is armed only when the
// service has nothing.
TEST_F(AdsManagerTest, ShowVessaTrinelPrefersTheServiceElseArmsTheInterstitial) {
    startUp();
    video->ready = true;
    ads().showVessaTrinel();
    EXPECT_EQ(video->plainShows, 1);
    EXPECT_FALSE(ads().showTrinelInsterstitial);
    ads().showVessaTrinel(); // the show used the video up
    EXPECT_TRUE(ads().showTrinelInsterstitial);
    // Answers the interstitial load that start-up left pending, which now finds the flag set and
    // shows.
    sdk->completeLoads(Kind::Interstitial);
    EXPECT_EQ(sdk->shows(Kind::Interstitial), 1);
}

TEST_F(AdsManagerTest, PlainServiceVideoShowsOnlyWhenReady) {
    startUp();
    // Two operations with the same contract go through one loop as member pointers, each tried
    // with the service not ready.
    for (auto show : {&AdsManager::ShowVessaADS, &AdsManager::showVessa}) {
        video->ready = false;
        (ads().*show)();
        EXPECT_EQ(video->plainShows, 0);
    }
    video->ready = true;
    init().showVessaAD();
    EXPECT_EQ(video->plainShows, 1);
    ads().showRewardedVessa(); // not ready any more: nothing, not even the miss line
    EXPECT_EQ(video->resultShows, 0);
    EXPECT_FALSE(log.contains("VessaAD Failed to Fetch"));
}

// A second load of the scene brings its own manager and start-up component. The copy has to give
// way, the first manager keeps its adverts, and no new loads begin.
TEST_F(AdsManagerTest, LoadingTheStartUpSceneAgainOnlyResetsTheTimeScale) {
    startUp();
    AdsManager* first = &ads();
    auto banner = first->bannerView;
    const int loads = sdk->loadsStarted();
    for (int i = 0; i < 2; ++i) {
        // Moved off 1 beforehand, since otherwise the reset would not be visible.
        e->clock().setScale(0.5f);
        ASSERT_EQ(e->scenes().loadNow("AdsCheck"), "");
        EXPECT_EQ(e->clock().scale(), 1.0f);
        frames(1); // the copy of the manager goes at the end of the frame
        EXPECT_EQ(managersInWorld(), 1);
        EXPECT_EQ(AdsManager::Instance(e->world()), first);
        EXPECT_EQ(first->bannerView, banner);
    }
    // Two banners and one interstitial are the totals of the first start-up, unchanged after two
    // more loads.
    EXPECT_EQ(sdk->created(Kind::Banner), 2);
    EXPECT_EQ(sdk->created(Kind::Interstitial), 1);
    EXPECT_EQ(sdk->loadsStarted(), loads);
    EXPECT_EQ(video->initializeCalls, 1);
}

// Adding the component to a live object runs its creation at once. It finds an instance in place,
// keeps that one and marks its own object for destruction at the end of the frame.
TEST_F(AdsManagerTest, ASecondManagerDestroysItselfAtCreation) {
    startUp();
    AdsManager* first = &ads();
    engine::SceneObject& later = e->world().createObject("Later");
    auto& second = later.addComponent<AdsManager>();
    EXPECT_EQ(AdsManager::Instance(e->world()), first);
    EXPECT_NE(&second, first);
    EXPECT_TRUE(later.destroyPending());
    frames(1);
    EXPECT_EQ(managersInWorld(), 1);
    EXPECT_EQ(AdsManager::Instance(e->world()), first);
}

// Covers the wake order in which start-up needs the manager before the manager's own creation has
// run. Start-up must find it in the world and make it the instance.
TEST_F(AdsManagerTest, StartUpReachesAManagerThatIsNotCreatedYet) {
    EXPECT_EQ(AdsManager::Instance(e->world()), nullptr);
    // Start-up on a parent wakes before the manager on its child.
    engine::SceneObject& root = e->world().buildObject("Start");
    auto& init = root.addComponent<adInitialize>();
    init.BannerId = "b";
    engine::SceneObject& child = e->world().buildObject("Ads", &root.transform());
    auto& m = child.addComponent<AdsManager>();
    // buildObject leaves objects asleep, so fields can be filled in first; nothing above has run
    // until this call, which goes from parent to child.
    e->world().wake(root);
    EXPECT_EQ(AdsManager::Instance(e->world()), &m);
    EXPECT_TRUE(m.bannerView && m.interstitial && m.rewardBasedVideo);
    // When the manager's creation follows, it must recognise itself as the instance already in use
    // and not as a duplicate to be destroyed.
    EXPECT_FALSE(child.destroyPending());
    EXPECT_TRUE(child.keptAcrossLoads());
    ASSERT_EQ(e->scenes().loadNow("EngineCheck"), "");
    EXPECT_FALSE(child.destroyed());
    EXPECT_EQ(AdsManager::Instance(e->world()), &m);
}

TEST_F(AdsManagerTest, CallsBeforeStartUpOrWithoutAManagerDoNothing) {
    // No manager: every button operation is safe.
    engine::SceneObject& o = e->world().createObject("Buttons");
    auto& init = o.addComponent<adInitialize>();
    EXPECT_TRUE(adInitialize::statics(*e).initializeOnce)
        << "no manager yet: start-up is left to a scene with one";
    for (auto op :
         {&adInitialize::hideInterstitial, &adInitialize::requestTrinelRewarded,
          &adInitialize::showTrinelRewarded, &adInitialize::showTrinelBanner, &adInitialize::hideTrinelBanner,
          &adInitialize::showTrinelInterstitial, &adInitialize::showVessaAD})
        (init.*op)();
    o.addComponent<game::watchvideoo>().watchvideo();

    // A manager whose start-up has not run: no handles, so nothing is shown or requested.
    auto& m = e->world().createObject("Ads").addComponent<AdsManager>();
    video->ready = true;
    for (auto op :
         {&AdsManager::showBanner, &AdsManager::hideBanner, &AdsManager::showBannerMediums,
          &AdsManager::hideBannerMedium, &AdsManager::requestInterstitial, &AdsManager::ShowInterstitail,
          &AdsManager::HideTrinelInterstitial, &AdsManager::showTrinel, &AdsManager::ShowRewardBasedVideo})
        (m.*op)();
    EXPECT_EQ(sdk->loadsStarted(), 0);
    EXPECT_EQ(sdk->created(Kind::Banner) + sdk->created(Kind::Interstitial), 0);
    EXPECT_FALSE(m.showTrinelInsterstitial);
    EXPECT_EQ(video->resultShows + video->plainShows, 0); // the service is not initialised
    EXPECT_TRUE(managerLines().empty());
}

// Takes the services away before start-up, so the manager exists but gets no handles. The
// fixture's raw pointers are left alone from here on.
TEST_F(AdsManagerTest, WithTheServicesOffStartUpAndEveryCallDoNothing) {
    packs::AdServices::of(*e).uninstall();
    startUp();
    AdsManager& m = ads();
    EXPECT_FALSE(m.bannerView || m.interstitial || m.rewardBasedVideo);
    for (auto op :
         {&AdsManager::showBanner, &AdsManager::ShowInterstitail, &AdsManager::showTrinel,
          &AdsManager::ShowRewardBasedVideo, &AdsManager::ShowVessaADS, &AdsManager::ShowTrinelVessa,
          &AdsManager::showVessaTrinel, &AdsManager::showRewardedVessa})
        (m.*op)();
    frames(3);
    EXPECT_EQ(cash(), 0);
    // A call that suspended the game for an advert that cannot appear would leave it frozen.
    EXPECT_FALSE(e->suspended());
}

} // namespace
