#pragma once
// The ready-made touch dispatcher: one shared instance that reports every touch of each
// frame, by phase, with its finger id and screen position (pixels, origin top-left, y down),
// to whoever subscribed to that phase. A finger that is down and did not move this frame is
// reported as stationary at its last position.
//
// It reads the engine's pointer events in its frame tick. The mouse counts as a finger only
// while simulateMouse is set; real fingers always count. Scripted input drives the mouse's
// pointer, so a script's taps and drags reach subscribers only while simulateMouse is set.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {
class World;
}

namespace packs {

class TouchDispatcher : public engine::Component {
public:
    using Handler = std::function<void(int fingerId, engine::Vec2 position)>;

    struct Touch {
        int fingerId = 0;
        engine::PointerPhase phase = engine::PointerPhase::Began;
        engine::Vec2 position;
    };

    // The pointer id of the mouse (and of scripted input); the window backend numbers real
    // fingers from 1.
    static constexpr int kMousePointerId = 0;
    // At most this many fingers are tracked as down; a backend that loses releases cannot
    // grow the list past it.
    static constexpr std::size_t kMaxFingers = 16;

    bool simulateMouse = false;

    // The shared instance for this world, created on first use on an object of its own that
    // is kept across scene loads.
    static TouchDispatcher& instance(engine::World& world);
    // The shared instance of this world if there is one, without creating it.
    static TouchDispatcher* existing(engine::World& world);

    // Calls `handler` for every touch in `phase`. With an owner, the subscription ends when
    // the owner's object is gone. Returns an id for unsubscribe. Subscriptions made while
    // touches are being reported hear from the next touch on.
    int subscribe(engine::PointerPhase phase, Handler handler, engine::Component* owner = nullptr);
    int subscribeMoved(Handler handler, engine::Component* owner = nullptr) {
        return subscribe(engine::PointerPhase::Moved, std::move(handler), owner);
    }
    void unsubscribe(int id);
    std::size_t subscriberCount() const;

    // This frame's touches, in the order they were reported.
    const std::vector<Touch>& touches() const { return touches_; }

    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;
    ~TouchDispatcher() override;

private:
    struct Subscription {
        int id;
        engine::PointerPhase phase;
        Handler handler;
        bool owned;
        engine::Ref<engine::Component> owner;
        bool dead = false;
    };
    struct Finger {
        int id;
        engine::Vec2 position;
        bool reported; // this frame
    };

    void track(const engine::PointerEvent& e);
    void dispatch(const Touch& t);
    bool alive(const Subscription& s) const { return !s.dead && (!s.owned || s.owner.exists()); }

    std::vector<Subscription> subs_;
    // The world whose shared instance this is, once it is: a copy made only to be read (never
    // on an object) has none.
    engine::World* sharedIn_ = nullptr;
    std::vector<Touch> touches_;
    std::vector<Finger> down_;
    int nextId_ = 1;
    bool dispatching_ = false;
};

} // namespace packs
