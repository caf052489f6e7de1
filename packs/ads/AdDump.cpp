/*
 * Gathers the advert state of both services into one value tree. The SDK's entries go in first,
 * then the video service's under a fixed name; a null service adds none.
 */
#include "packs/ads/AdDump.h"

#include "packs/ads/AdvertSdk.h"
#include "packs/ads/VideoAdService.h"

namespace packs {

engine::Value describeAdverts(const AdvertSdk* sdk, const VideoAdService* video) {
    engine::Value showing = engine::Value::array(), requests = engine::Value::object();
    if (sdk) {
        for (auto& kind : sdk->showing()) showing.push(engine::Value::string(kind));
        for (auto& [kind, n] : sdk->requests()) requests.set(kind, engine::Value::integer(n));
    }
    if (video) {
        if (video->isShowing()) showing.push(engine::Value::string("service video"));
        // Written even when the count is zero, whereas the name joins "showing" only while a video
        // is up.
        requests.set("service video", engine::Value::integer(video->requests()));
    }
    engine::Value out = engine::Value::object();
    out.set("showing", std::move(showing));
    out.set("requests", std::move(requests));
    return out;
}

} // namespace packs
