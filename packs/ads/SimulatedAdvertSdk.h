#pragma once
// The advertising SDK of this build. There is no network, so it serves house adverts of
// our own: a load is answered after the configured latency in real time, filled at the
// configured rate (else it fails with "No fill"); banners are drawn where they are placed
// and take taps; interstitials and rewarded videos show full-screen over the suspended
// game. Every event reaches the game from the main loop, in the overlay phase of a frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/ui/Overlay.h"
#include "packs/ads/AdvertSdk.h"
#include "packs/ads/FullScreenAd.h"

namespace packs {

class SimulatedAdvertSdk final : public AdvertSdk, public engine::Overlay {
public:
    // Draws over `engine` until it is destroyed, which it must be before the engine.
    explicit SimulatedAdvertSdk(engine::Engine& engine);
    ~SimulatedAdvertSdk() override;

    void update(engine::Engine& engine, double realDt) override;
    void draw(engine::Gui& gui) override;

    // What a watched rewarded video pays out, as the SDK reports it.
    Reward reward{"coins", 10};
    const FullScreenAd& screen() const { return screen_; }
    std::size_t pendingLoads() const { return pending_.size(); }

protected:
    void startLoad(AdUnit& unit) override;
    bool present(AdUnit& unit) override;

private:
    struct PendingLoad {
        std::weak_ptr<AdUnit> unit;
        double due;
    };
    void answerDueLoads();
    void reserveBannerStrip(engine::Engine& engine);

    engine::Engine& engine_;
    engine::Random random_;
    std::vector<PendingLoad> pending_;
    std::weak_ptr<AdUnit> showing_;
    bool openingReported_ = false;
    engine::SafeArea safe_; // as of the last update, for drawing
    FullScreenAd screen_;
};

} // namespace packs
