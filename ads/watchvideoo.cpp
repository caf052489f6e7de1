#include "ads/watchvideoo.h"

#include "ads/AdsManager.h"
#include "engine/core/ComponentType.h"

namespace game {

void watchvideoo::watchvideo() {
    if (AdsManager* ads = AdsManager::Instance(world())) ads->ShowRewardBasedVideo();
}

ENGINE_COMPONENT(watchvideoo) {
    t.about("the watch-video button: a rewarded video for 100 cash");
    t.op("watchvideo", &watchvideoo::watchvideo);
}

} // namespace game
