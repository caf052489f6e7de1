#include "packs/ads/SimulatedAdvertSdk.h"
#include "engine/core/Engine.h"

#include <algorithm>
#include <utility>

#include "engine/input/Input.h"
#include "engine/ui/Gui.h"
#include "packs/ads/AdLayout.h"
#include "packs/ads/AdServices.h"
#include "packs/ads/BannerView.h"

namespace packs {

SimulatedAdvertSdk::SimulatedAdvertSdk(engine::Engine& engine)
    // Its own stream, so adverts do not shift the game's random draws.
    : engine_(engine), random_(engine.config().seed ^ 0x5eed'ad5d'0000'0001ull) {
    engine_.addOverlay(this);
}

SimulatedAdvertSdk::~SimulatedAdvertSdk() {
    screen_.close(engine_);
    engine_.removeOverlay(this);
    engine_.setReservedArea({}); // its banners go with it
}

void SimulatedAdvertSdk::startLoad(AdUnit& unit) {
    pending_.push_back(
        {unit.weak_from_this(), engine_.clock().realTime() + AdServices::of(engine_).settings().latency});
}

bool SimulatedAdvertSdk::present(AdUnit& unit) {
    const auto style = unit.kind() == AdUnit::Kind::RewardedVideo ? FullScreenAd::Style::Video
                                                                  : FullScreenAd::Style::Interstitial;
    const AdSettings& s = AdServices::of(engine_).settings();
    if (!screen_.open(engine_, style,
                      style == FullScreenAd::Style::Video ? s.videoSeconds : s.interstitialSeconds))
        return false;
    // Reached only once the screen has opened, so a refused advert leaves the one being shown and
    // its reports untouched.
    showing_ = unit.weak_from_this();
    // Makes the next update report the opening, so the game's handlers do not run inside its own
    // show call.
    openingReported_ = false;
    return true;
}

void SimulatedAdvertSdk::update(engine::Engine& engine, double realDt) {
    if (screen_.isOpen()) {
        auto unit = showing_.lock();
        if (!unit) {
            screen_.close(engine);
        } else {
            if (!openingReported_) {
                openingReported_ = true;
                unit->reportOpening();
                unit->reportStarted();
            }
            const auto how = screen_.update(engine, realDt);
            if (how != FullScreenAd::Outcome::None) {
                showing_.reset();
                if (how == FullScreenAd::Outcome::Finished) unit->reportRewarded(reward);
                unit->reportClosed();
            }
        }
    } else {
        for (const engine::PointerEvent& p : engine.input().frame().pointers) {
            if (p.phase != engine::PointerPhase::Began) continue;
            for (auto& b : banners())
                if (b->isOnScreen() &&
                    adlayout::bannerRect(b->size(), b->position(), engine.screenSize(), engine.safeArea())
                        .contains(p.position))
                    b->reportClick();
        }
    }
    safe_ = engine.safeArea();
    answerDueLoads();
    reserveBannerStrip(engine);
}

void SimulatedAdvertSdk::reserveBannerStrip(engine::Engine& engine) {
    // A banner across the top keeps its strip: the game's UI lays out below it, so the advert
    // never covers a logo, a dialog or the HUD. A box in the corner reserves nothing.
    float top = 0;
    for (auto& b : banners())
        if (b->isOnScreen() && b->size() == AdSize::SmartBanner && b->position() == AdPosition::Top)
            top = std::max(
                top, engine.safeArea().top +
                         adlayout::bannerRect(b->size(), b->position(), engine.screenSize(), {}).height);
    if (engine.reservedArea().top != top) engine.setReservedArea({.top = top});
}

void SimulatedAdvertSdk::answerDueLoads() {
    const double now = engine_.clock().realTime();
    std::vector<PendingLoad> due, waiting;
    // The small tolerance keeps a load from slipping a frame through rounding. The list is split
    // before anything is answered, so a handler's new load goes into pending_ and not into the
    // list being walked.
    for (PendingLoad& p : pending_) (p.due <= now + 1e-9 ? due : waiting).push_back(std::move(p));
    pending_ = std::move(waiting);
    // Answers may start new loads (a failed or closed advert asks again): those wait their turn.
    const float fill = AdServices::of(engine_).settings().fillRate;
    for (PendingLoad& p : due) {
        auto unit = p.unit.lock();
        if (!unit) continue;
        if (unit->adUnitId().empty()) {
            unit->finishLoad(false, "Invalid ad unit id");
            continue;
        }
        // A rate of 0.3 fills when the draw is below 0.3. Rates of 1 and above or 0 and below are
        // settled without drawing a number.
        const bool filled = fill >= 1 || (fill > 0 && random_.value() < fill);
        unit->finishLoad(filled, filled ? "" : "No fill");
    }
}

void SimulatedAdvertSdk::draw(engine::Gui& gui) {
    for (auto& b : banners()) {
        if (!b->isOnScreen()) continue;
        adlayout::drawHouseAdvert(gui,
                                  adlayout::bannerRect(b->size(), b->position(), gui.screenSize(), safe_),
                                  adlayout::kBannerLook);
    }
    screen_.draw(gui);
}

} // namespace packs
