#pragma once
// A banner of the advertising SDK at a fixed place on the screen. Like the SDK it stands
// for, a banner is on show from its creation and appears as soon as it has loaded, unless
// it has been hidden.
#include <string>
#include <utility>

#include "packs/ads/AdEvent.h"
#include "packs/ads/AdUnit.h"

namespace packs {

class BannerView : public AdUnit {
public:
    // Made by AdvertSdk::createBanner.
    BannerView(AdvertSdk& sdk, std::string adUnitId, AdSize size, AdPosition position)
        : AdUnit(sdk, Kind::Banner, std::move(adUnitId)), size_(size), position_(position) {}

    AdSize size() const { return size_; }
    std::string_view kindName() const override;
    AdPosition position() const { return position_; }

    void loadAd(const AdRequest&) { requestLoad(); }
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    // Shown or hidden, whether or not anything has loaded yet.
    bool isVisible() const { return visible_; }
    // Drawn: shown and loaded.
    bool isOnScreen() const { return visible_ && isLoaded(); }

    // A tap on the banner while it is on screen (SDK side).
    void reportClick();
    int clicks() const { return clicks_; }

    AdEvent<> OnAdLoaded;
    AdEvent<> OnAdClicked;

protected:
    void loaded() override { OnAdLoaded.invoke(); }

private:
    void setVisible(bool on);

    AdSize size_;
    AdPosition position_;
    bool visible_ = true;
    int clicks_ = 0;
};

} // namespace packs
