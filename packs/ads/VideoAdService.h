#pragma once
// The video-advert service: full-screen videos for one game id, from its default placement,
// shown with or without a report of how they ended.
#include <functional>
#include <string>

#include "packs/ads/AdTypes.h"

namespace packs {

class VideoAdService {
public:
    using ResultCallback = std::function<void(ShowResult)>;

    VideoAdService() = default;
    virtual ~VideoAdService() = default;
    VideoAdService(const VideoAdService&) = delete;
    VideoAdService& operator=(const VideoAdService&) = delete;

    virtual bool isInitialized() const = 0;
    virtual void initialize(const std::string& gameId) = 0;
    // A video of the default placement can be shown now.
    virtual bool isReady() const = 0;
    virtual void show() = 0;
    // The callback hears once how the video ended; Failed when nothing could be shown.
    virtual void show(ResultCallback onResult) = 0;
    // For dumps: fetches asked for so far, and whether a video is on screen now.
    virtual int requests() const = 0;
    virtual bool isShowing() const = 0;
};

} // namespace packs
