#include "packs/TouchDispatcher.h"

#include <algorithm>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace packs {
namespace {

// The shared instance, one per engine.
struct Shared {
    TouchDispatcher* instance = nullptr;
};
TouchDispatcher*& shared(engine::World& world) {
    return world.engine().classWide<Shared>().instance;
}

} // namespace

TouchDispatcher& TouchDispatcher::instance(engine::World& world) {
    TouchDispatcher*& current = shared(world);
    // An instance whose object is about to go is replaced at once, so new subscriptions do not end
    // with it.
    if (current && !current->object().destroyPending()) return *current;
    engine::SceneObject& o = world.createObject("TouchDispatcher");
    o.keepAcrossLoads();
    auto& d = o.addComponent<TouchDispatcher>();
    current = &d;
    d.sharedIn_ = &world;
    return d;
}

TouchDispatcher* TouchDispatcher::existing(engine::World& world) {
    return shared(world);
}

void TouchDispatcher::onCreate() {
    if (shared(world())) return;
    shared(world()) = this;
    sharedIn_ = &world();
}

void TouchDispatcher::onDestroy() {
    // The comparison matters once instance() has put a replacement in the slot: the old one's end
    // must not clear it.
    if (shared(world()) == this) shared(world()) = nullptr;
}

TouchDispatcher::~TouchDispatcher() {
    // An instance that never took the slot has no sharedIn_ and leaves here without touching a
    // world.
    if (sharedIn_ && shared(*sharedIn_) == this) shared(*sharedIn_) = nullptr;
}

int TouchDispatcher::subscribe(engine::PointerPhase phase, Handler handler, engine::Component* owner) {
    // Ids start at 1, so 0 tells the caller that nothing was subscribed.
    if (!handler) return 0;
    const int id = nextId_++;
    // Whether an owner was given is stored apart from the reference: a vanished owner ends the
    // subscription, while having none lets it last until unsubscribe().
    subs_.push_back({id, phase, std::move(handler), owner != nullptr, engine::Ref<engine::Component>(owner)});
    return id;
}

void TouchDispatcher::unsubscribe(int id) {
    for (Subscription& s : subs_)
        if (s.id == id) s.dead = true;
    // While reporting, a handler may be the one running: it is removed afterwards.
    if (!dispatching_) std::erase_if(subs_, [this](const Subscription& s) { return !alive(s); });
}

std::size_t TouchDispatcher::subscriberCount() const {
    return std::size_t(
        std::count_if(subs_.begin(), subs_.end(), [this](const Subscription& s) { return alive(s); }));
}

void TouchDispatcher::track(const engine::PointerEvent& e) {
    using engine::PointerPhase;
    auto f = std::find_if(down_.begin(), down_.end(), [&e](const Finger& x) { return x.id == e.fingerId; });
    if (e.phase == PointerPhase::Ended || e.phase == PointerPhase::Cancelled) {
        if (f != down_.end()) down_.erase(f);
        return;
    }
    if (f != down_.end()) {
        f->position = e.position;
        f->reported = true;
        return;
    }
    // When full, the finger added earliest makes room: a 17th pushes out the first, which is added
    // again if it later moves.
    if (down_.size() >= kMaxFingers) down_.erase(down_.begin());
    down_.push_back({e.fingerId, e.position, true});
}

void TouchDispatcher::onFrame() {
    touches_.clear();
    if (!simulateMouse) std::erase_if(down_, [](const Finger& f) { return f.id == kMousePointerId; });
    for (Finger& f : down_) f.reported = false;
    for (const engine::PointerEvent& e : input().frame().pointers) {
        if (e.fingerId == kMousePointerId && !simulateMouse) continue;
        touches_.push_back({e.fingerId, e.phase, e.position});
        track(e);
    }
    for (const Finger& f : down_)
        if (!f.reported) touches_.push_back({f.id, engine::PointerPhase::Stationary, f.position});

    dispatching_ = true;
    for (const Touch& t : touches_) {
        dispatch(t);
        if (object().destroyed()) break;
    }
    dispatching_ = false;
    std::erase_if(subs_, [this](const Subscription& s) { return !alive(s); });
}

void TouchDispatcher::dispatch(const Touch& t) {
    // By index, and only those there before this touch: a handler may subscribe (growing the
    // list) or unsubscribe (marking it) while it runs.
    const std::size_t n = subs_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Asked at each step, since an earlier handler of this same touch may have ended this
        // subscription.
        if (subs_[i].phase != t.phase || !alive(subs_[i])) continue;
        // A copy, so a handler that subscribes cannot pull the running one out from under itself.
        Handler h = subs_[i].handler;
        h(t.fingerId, t.position);
        if (object().destroyed()) return;
    }
}

ENGINE_COMPONENT(TouchDispatcher) {
    t.about("the one touch dispatcher: reports every touch of each frame by phase, finger and position");
    ENGINE_FIELD(simulateMouse)
        .about("the mouse and scripted input count as a finger; real fingers always do");
}

} // namespace packs
