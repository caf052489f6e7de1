#pragma once
// A video-advert service for tests: ready when the test says, and a video with a result
// callback plays until the test finishes it with a result.
#include <string>

#include "packs/ads/VideoAdService.h"

namespace packs {

class FakeVideoAdService final : public VideoAdService {
public:
    bool isInitialized() const override { return initialized_; }
    void initialize(const std::string& gameId) override;
    bool isReady() const override { return initialized_ && ready; }
    void show() override;
    void show(ResultCallback onResult) override;
    int requests() const override { return 0; } // nothing is fetched: the test says when it is ready
    bool isShowing() const override { return playing(); }

    // Ends the video that reports its result.
    void finish(ShowResult result);
    bool playing() const { return bool(playing_); }

    bool ready = false; // what isReady answers once initialised; a show uses it up
    int initializeCalls = 0;
    int plainShows = 0;  // shows without a result callback
    int resultShows = 0; // shows with one
    std::string gameId;

private:
    bool initialized_ = false;
    ResultCallback playing_;
};

} // namespace packs
