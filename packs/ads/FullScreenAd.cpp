#include "packs/ads/FullScreenAd.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchGuard.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "packs/ads/AdLayout.h"

namespace packs {

bool FullScreenAd::open(engine::Engine& engine, Style style, float seconds) {
    if (open_ || engine.suspended()) return false;
    style_ = style;
    seconds_ = std::max(0.0f, seconds);
    elapsed_ = 0;
    open_ = fresh_ = true;
    safe_ = engine.safeArea();
    engine.setSuspended(true);
    return true;
}

FullScreenAd::Outcome FullScreenAd::update(engine::Engine& engine, double realDt) {
    if (!open_) return Outcome::None;
    // The frame it opened in is not counted, nor its touches: the tap that asked for the
    // advert must not also close it.
    if (fresh_) {
        fresh_ = false;
        return Outcome::None;
    }
    // Real time as the player counts it (the host already bounds a stalled frame): held to the
    // game's frame cap, six seconds lasted fifteen at four frames a second.
    elapsed_ += float(std::max(realDt, 0.0));
    const engine::Vec2 screen = engine.screenSize();
    safe_ = engine.safeArea();
    for (const engine::PointerEvent& p : engine.input().frame().pointers) {
        if (p.phase != engine::PointerPhase::Began) continue;
        if (style_ == Style::Interstitial && adlayout::closeControl(screen, safe_).contains(p.position))
            return end(engine, Outcome::Closed);
        if (style_ == Style::Video && adlayout::skipControl(screen, safe_).contains(p.position))
            return end(engine, Outcome::Skipped);
    }
    // Never gone from under a finger: the game would get the rest of that touch.
    if (engine.touchGuard().anyDown()) return Outcome::None;
    if (style_ == Style::Video && elapsed_ >= seconds_) return end(engine, Outcome::Finished);
    if (style_ == Style::Interstitial && seconds_ > 0 && elapsed_ >= seconds_)
        return end(engine, Outcome::Closed);
    return Outcome::None;
}

void FullScreenAd::draw(engine::Gui& gui) const {
    if (!open_) return;
    const engine::Vec2 screen = gui.screenSize();
    gui.drawLook({0, 0, screen.x, screen.y}, adlayout::kBackdropLook);
    const float d = adlayout::density(screen);
    // Below the controls at the top, above the countdown.
    const engine::Rect art{safe_.left + 32 * d, safe_.top + 56 * d,
                           screen.x - safe_.left - safe_.right - 64 * d,
                           screen.y - safe_.top - safe_.bottom - 104 * d};
    if (style_ == Style::Interstitial) {
        adlayout::drawHouseAdvert(gui, art, adlayout::kInterstitialLook);
        const engine::Rect close = adlayout::closeControl(screen, safe_);
        gui.drawLook(close, adlayout::kCloseLook);
        gui.drawLook({close.x + close.width * 0.3f, close.y + close.height * 0.3f, close.width * 0.4f,
                      close.height * 0.4f},
                     adlayout::kCloseMarkLook);
    } else {
        adlayout::drawHouseAdvert(gui, art, adlayout::kVideoLook);
        const float left = seconds_ > 0 ? 1 - elapsed_ / seconds_ : 0;
        gui.drawLook(adlayout::countdownBar(screen, safe_, left), adlayout::kCountdownLook);
        gui.drawLook(adlayout::skipControl(screen, safe_), adlayout::kSkipLook);
    }
}

void FullScreenAd::close(engine::Engine& engine) {
    // The outcome is discarded, so no later update reports this ending.
    if (open_) end(engine, Outcome::Closed);
}

FullScreenAd::Outcome FullScreenAd::end(engine::Engine& engine, Outcome how) {
    open_ = fresh_ = false;
    engine.setSuspended(false);
    engine.touchGuard().holdBack(kTapGuardSeconds);
    return how;
}

} // namespace packs
