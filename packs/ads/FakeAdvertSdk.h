#pragma once
// An advertising SDK for tests: nothing happens until the test says so. Loads wait for
// completeLoads, and an advert put on screen stays there until finishShowing, which then
// reports its events in the SDK's order.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "packs/ads/AdvertSdk.h"

namespace packs {

class FakeAdvertSdk final : public AdvertSdk {
public:
    // Answers the waiting loads, oldest first (of one kind, or all).
    void completeLoads(bool filled = true, const std::string& message = "No fill");
    void completeLoads(AdUnit::Kind kind, bool filled = true, const std::string& message = "No fill");
    // Ends the advert on screen: opening and started, then, for a rewarded video watched
    // to the end, `reward`, then closed.
    void finishShowing(bool watchedToEnd = true);

    int loadsStarted(AdUnit::Kind kind) const { return loads_[int(kind)]; }
    int loadsStarted() const { return loads_[0] + loads_[1] + loads_[2]; }
    std::size_t pendingLoads() const;
    int shows(AdUnit::Kind kind) const { return shows_[int(kind)]; }
    // The advert on screen, or null.
    AdUnit* showing() const { return showing_.lock().get(); }

    Reward reward{"coins", 10};

protected:
    void startLoad(AdUnit& unit) override;
    bool present(AdUnit& unit) override;

private:
    void complete(const AdUnit::Kind* kind, bool filled, const std::string& message);

    std::vector<std::weak_ptr<AdUnit>> pending_;
    std::weak_ptr<AdUnit> showing_;
    int loads_[3] = {};
    int shows_[3] = {};
};

} // namespace packs
