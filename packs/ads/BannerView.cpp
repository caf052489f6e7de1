/*
 * Logs a banner's show or hide only when it changes something, and counts taps only while the
 * banner is both visible and loaded.
 */
#include "packs/ads/BannerView.h"

#include <string>

#include "engine/core/Log.h"

namespace packs {

std::string_view BannerView::kindName() const {
    return size_ == AdSize::MediumRectangle ? "medium rectangle" : "banner";
}

void BannerView::setVisible(bool on) {
    if (on == visible_) return;
    visible_ = on;
    engine::log::info((on ? "advert show: " : "advert hide: ") + std::string(kindName()));
}

void BannerView::reportClick() {
    if (!isOnScreen()) return;
    ++clicks_;
    OnAdClicked.invoke();
}

} // namespace packs
