#pragma once
// An advert event with any number of listeners, as the services report them: every
// attached listener hears each event, so attaching the same handler twice runs it twice.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace packs {

template <class... Args> class AdEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns a token for remove().
    int add(Listener f) {
        listeners_.emplace_back(next_, std::move(f));
        return next_++;
    }
    void remove(int token) {
        std::erase_if(listeners_, [token](auto& l) { return l.first == token; });
    }
    std::size_t listenerCount() const { return listeners_.size(); }

    void invoke(const Args&... args) const {
        // A copy: a listener may attach or detach others while the event runs.
        auto current = listeners_;
        for (auto& l : current) l.second(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_ = 1;
};

} // namespace packs
