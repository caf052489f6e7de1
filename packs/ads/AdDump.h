#pragma once
// The advert state as a dump shows it: what is on screen and the loads asked for so far.
#include "engine/core/Value.h"

namespace packs {

class AdvertSdk;
class VideoAdService;

// {"showing": ["banner", "service video" ...], "requests": {"interstitial": 2, ...}};
// either service may be null (adverts off), and then shows and asks for nothing.
engine::Value describeAdverts(const AdvertSdk* sdk, const VideoAdService* video);

} // namespace packs
