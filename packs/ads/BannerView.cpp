#include "packs/ads/BannerView.h"

namespace packs {

void BannerView::reportClick() {
    if (!isOnScreen()) return;
    ++clicks_;
    OnAdClicked.invoke();
}

} // namespace packs
