/*
 * Records loads and shows and leaves them waiting until a test answers them. It holds units
 * weakly, so one released by its owner gets no answer or events.
 */
#include "packs/ads/FakeAdvertSdk.h"

#include <utility>

namespace packs {

void FakeAdvertSdk::startLoad(AdUnit& unit) {
    ++loads_[int(unit.kind())];
    pending_.push_back(unit.weak_from_this());
}

bool FakeAdvertSdk::present(AdUnit& unit) {
    // One full-screen advert at a time; the refused unit stays Loaded.
    if (showing()) return false;
    ++shows_[int(unit.kind())];
    showing_ = unit.weak_from_this();
    return true;
}

std::size_t FakeAdvertSdk::pendingLoads() const {
    std::size_t n = 0;
    for (auto& w : pending_)
        if (auto u = w.lock(); u && u->state() == AdUnit::State::Loading) ++n;
    return n;
}

void FakeAdvertSdk::completeLoads(bool filled, const std::string& message) {
    complete(nullptr, filled, message);
}

void FakeAdvertSdk::completeLoads(AdUnit::Kind kind, bool filled, const std::string& message) {
    complete(&kind, filled, message);
}

void FakeAdvertSdk::complete(const AdUnit::Kind* kind, bool filled, const std::string& message) {
    // Loads started by the answers themselves wait for the next call, as on a real SDK.
    std::vector<std::shared_ptr<AdUnit>> answer;
    std::vector<std::weak_ptr<AdUnit>> keep;
    for (auto& w : pending_) {
        auto u = w.lock();
        if (!u) continue;
        if (!kind || u->kind() == *kind)
            answer.push_back(std::move(u));
        else
            keep.push_back(std::move(w));
    }
    // The list is replaced before any answer goes out, so a load requested by a handler lands in
    // the new list and does not disturb the loop below.
    pending_ = std::move(keep);
    for (auto& u : answer) u->finishLoad(filled, message);
}

void FakeAdvertSdk::finishShowing(bool watchedToEnd) {
    auto unit = showing_.lock();
    // Cleared before the events, so a closed handler can show another advert; the local shared
    // pointer keeps this unit alive through them.
    showing_.reset();
    if (!unit) return;
    unit->reportOpening();
    unit->reportStarted();
    if (watchedToEnd && unit->kind() == AdUnit::Kind::RewardedVideo) unit->reportRewarded(reward);
    unit->reportClosed();
}

} // namespace packs
