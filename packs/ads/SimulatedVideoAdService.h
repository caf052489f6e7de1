#pragma once
// The video-advert service of this build, serving house videos. Once initialised with a
// game id it fetches a video for the default placement: ready after the configured latency
// in real time when the fetch is filled, else it tries again after the same wait. A video
// plays full-screen over the suspended game with a countdown and a skip control, and the
// next one is fetched when it ends. Results reach the game from the main loop.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/ui/Overlay.h"
#include "packs/ads/FullScreenAd.h"
#include "packs/ads/VideoAdService.h"

namespace engine {
class Engine;
}

namespace packs {

class SimulatedVideoAdService final : public VideoAdService, public engine::Overlay {
public:
    // Draws over `engine` until it is destroyed, which it must be before the engine.
    explicit SimulatedVideoAdService(engine::Engine& engine);
    ~SimulatedVideoAdService() override;

    bool isInitialized() const override { return initialized_; }
    void initialize(const std::string& gameId) override;
    bool isReady() const override { return ready_ && !screen_.isOpen(); }
    void show() override { start({}); }
    void show(ResultCallback onResult) override { start(std::move(onResult)); }
    int requests() const override { return requests_; }
    bool isShowing() const override { return screen_.isOpen(); }

    void update(engine::Engine& engine, double realDt) override;
    void draw(engine::Gui& gui) override { screen_.draw(gui); }

    const FullScreenAd& screen() const { return screen_; }
    const std::string& gameId() const { return gameId_; }

private:
    void start(ResultCallback onResult);
    void fetchLater();
    void end(ShowResult result);

    engine::Engine& engine_;
    engine::Random random_;
    std::string gameId_;
    bool initialized_ = false;
    bool ready_ = false;
    int requests_ = 0;
    std::optional<double> fetchDue_;
    ResultCallback playing_;
    std::vector<ResultCallback> refused_;
    FullScreenAd screen_;
};

} // namespace packs
