#include "engine/core/World.h"

#include <algorithm>
#include <utility>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TemplatePool.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneDesc.h"

namespace engine {

World::World(Engine& engine) : engine_(engine) {}

World::~World() {
    // Orderly end: every component hears onDisable and onDestroy.
    for (SceneObject* o : std::vector<SceneObject*>(order_))
        if (!o->destroyed_ && !o->transform_.parent_) destroyNow(*o, true);
    graveyard_.clear();
    dropPools();
}

std::uint32_t World::takeSlot() {
    if (freeSlots_.empty()) {
        slots_.emplace_back();
        return std::uint32_t(slots_.size() - 1);
    }
    const std::uint32_t index = freeSlots_.back();
    freeSlots_.pop_back();
    return index;
}

// A new object joins the world under `parent` (or stays under the one it has).
void World::enter(SceneObject& o, Transform* parent) {
    o.serial_ = nextSerial_++;
    order_.push_back(&o);
    ++liveCount_;
    if (parent) {
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
    }
    // A copy from a pool keeps the world pose of its last life, worked out under no parent.
    o.transform_.moved();
    const Transform* up = o.transform_.parent_;
    o.activeInHierarchy_ = o.activeSelf_ && (!up || up->object().activeInHierarchy_);
}

SceneObject& World::allocate(std::string name, Transform* parent) {
    const std::uint32_t index = takeSlot();
    Slot& slot = slots_[index];
    slot.object.reset(new SceneObject(*this, ObjectId{index, slot.generation}, std::move(name)));
    enter(*slot.object, parent);
    return *slot.object;
}

// Clearing dormant_ is what sets this apart from buildObject: components attached later get their
// hooks at once if the object is active.
SceneObject& World::createObject(std::string name, Transform* parent) {
    SceneObject& o = allocate(std::move(name), parent);
    o.dormant_ = false;
    return o;
}

SceneObject& World::buildObject(std::string name, Transform* parent) {
    return allocate(std::move(name), parent);
}

bool World::mayCopy(const TemplateRef& templ) {
    const ObjectLimits& limits = engine_.config().limits;
    const std::size_t n = templ.desc()->copyObjects;
    std::string why;
    if (n == 0) // uncounted: the library refused it after a field of another template had named it
        why = "the template was refused at load";
    else if (copiedThisFrame_ + n > limits.perFrame)
        why = "one frame's copies would pass " + std::to_string(limits.perFrame) + " objects";
    else if (liveCount_ + n > limits.total)
        why = "the world would pass " + std::to_string(limits.total) + " objects";
    else {
        copiedThisFrame_ += n;
        return true;
    }
    std::string line = "copy of template \"" + templ.name() + "\" not made: " + why;
    if (!refusing_ || line != lastRefusal_) log::error(line);
    lastRefusal_ = std::move(line);
    refusing_ = refusedThisFrame_ = true;
    return false;
}

void World::beginFrame() {
    // One line for a run of frames refused alike, not one a frame.
    refusing_ = std::exchange(refusedThisFrame_, false);
    copiedThisFrame_ = 0;
}

SceneObject* World::instantiate(const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent) {
    if (!templ.exists() || !mayCopy(templ)) return nullptr;
    SceneObject* root = takeCopy(templ, parent);
    if (!root) return nullptr;
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    wake(*root);
    return root;
}

// Into the hook lists and the list of its class.
void World::enlist(Component& c) {
    const std::uint32_t masks[ListCount] = {HookPhysics, HookFrame, HookLate, HookGui};
    for (int l = 0; l < ListCount; ++l)
        if (c.type_->hooks & masks[l]) {
            c.slot_[l] = std::uint32_t(lists_[l].size());
            lists_[l].push_back(&c);
        }
    auto& sameType = byType_[c.type_];
    c.typeSlot_ = std::uint32_t(sameType.size());
    sameType.push_back(&c);
}

void World::attach(SceneObject& o, std::unique_ptr<Component> component, const ComponentType& type) {
    Component& c = *component;
    c.object_ = &o;
    c.type_ = &type;
    enlist(c);
    o.components_.push_back(std::move(component));
    if (!o.dormant_ && o.activeInHierarchy_ && !o.destroyed_) {
        c.created_ = true;
        c.onCreate();
        refreshLive(c);
    }
}

void World::refreshLive(Component& c) {
    SceneObject& o = *c.object_;
    bool should =
        c.enabled_ && c.created_ && !c.destroyed_ && !o.dormant_ && !o.destroyed_ && o.activeInHierarchy_;
    if (should && !c.live_) {
        c.live_ = true;
        c.ticking_ = c.started_;
        if (!c.started_) {
            startQueue_.push_back(o.ref());
            startQueueComponents_.push_back(&c);
        }
        c.onEnable();
    } else if (!should && c.live_) {
        c.live_ = false;
        c.ticking_ = false;
        c.onDisable();
    }
}

void World::retag(SceneObject& o, TagId tag) {
    if (o.tag_ == tag) return;
    if (o.tag_ != Tag::untagged()) std::erase(byTag_[o.tag_], &o);
    o.tag_ = tag;
    ++tagChanges_;
    if (tag == Tag::untagged() || o.destroyed_) return;
    if (byTag_.size() <= tag) byTag_.resize(tag + 1);
    auto& same = byTag_[tag];
    // In creation order; an object tagged as it is built is the newest and goes last.
    auto at = same.end();
    while (at != same.begin() && (*(at - 1))->serial_ > o.serial_) --at;
    same.insert(at, &o);
}

void World::refreshActive(SceneObject& o) {
    Transform* parent = o.transform_.parent_;
    bool now = o.activeSelf_ && (!parent || parent->object().activeInHierarchy_);
    // An unchanged state ends the walk, since the children depend only on this value and their own
    // activeSelf_. Hiding a parent thus stops at a child that was already switched off.
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    if (!o.dormant_ && !o.destroyed_) {
        // Index loops: a hook may add components or children while we walk.
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (now && !c.created_) {
                c.created_ = true;
                c.onCreate();
            }
            refreshLive(c);
            if (o.activeInHierarchy_ != now) return; // a hook flipped it again; that call did the rest
        }
    }
    for (std::size_t i = 0; i < o.transform_.children_.size(); ++i)
        refreshActive(o.transform_.children_[i]->object());
}

void World::wake(SceneObject& root) {
    SceneObject* roots[] = {&root};
    wake(roots, 1);
}

void World::wake(const std::vector<SceneObject*>& roots) {
    wake(roots.data(), roots.size());
}

void World::wake(SceneObject* const* roots, std::size_t count) {
    // First every object of the load leaves the built state, so a hook that looks for another
    // object of the same load (a manager later in the file) finds it; then the hooks run,
    // in file order, parents first. A hook may wake a copy of its own: that one takes the
    // list's end and gives it back.
    const std::size_t first = waking_.size();
    auto collect = [&](auto&& self, SceneObject& o) -> void {
        waking_.push_back(&o);
        o.dormant_ = false;
        for (Transform* c : o.transform_.children_) self(self, c->object());
    };
    for (std::size_t r = 0; r < count; ++r) collect(collect, *roots[r]);
    const std::size_t end = waking_.size();
    for (std::size_t w = first; w < end; ++w) {
        SceneObject* o = waking_[w];
        if (o->destroyed_ || !o->activeInHierarchy_) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (!c.created_) {
                c.created_ = true;
                c.onCreate();
            }
            refreshLive(c);
            if (o->destroyed_ || !o->activeInHierarchy_)
                break; // a hook removed or hid it: that path did the rest
        }
    }
    waking_.resize(first);
}

void World::discard(SceneObject& root) {
    destroyNow(root, false);
}

void World::destroy(SceneObject& o) {
    // The pending flag keeps an object from being queued twice. The queue holds handles, so one
    // that goes earlier, say with its parent, is simply skipped at the flush.
    if (o.destroyPending_ || o.destroyed_) return;
    o.destroyPending_ = true;
    destroyQueue_.push_back(o.ref());
}

void World::destroy(SceneObject& o, float delay) {
    if (delay <= 0) return destroy(o);
    timedDestroys_.push_back({engine_.clock().nowPrecise() + delay, o.ref()});
    // The standard heap puts the largest element in front, so the comparison is reversed to bring
    // the earliest due time there. runTimedDestroys must pop with the same ordering.
    std::push_heap(timedDestroys_.begin(), timedDestroys_.end(),
                   [](const TimedDestroy& a, const TimedDestroy& b) { return a.due > b.due; });
}

void World::destroyImmediate(SceneObject& o) {
    destroyNow(o, true);
}

void World::runTimedDestroys(double now) {
    auto later = [](const TimedDestroy& a, const TimedDestroy& b) { return a.due > b.due; };
    // The small margin absorbs rounding: a due time of 0.1 + 0.2, stored as 0.30000000000000004,
    // still counts as reached when now is 0.3.
    while (!timedDestroys_.empty() && timedDestroys_.front().due <= now + 1e-9) {
        std::pop_heap(timedDestroys_.begin(), timedDestroys_.end(), later);
        ObjectRef r = timedDestroys_.back().object;
        timedDestroys_.pop_back();
        // This only queues the object; it goes at the next flush. A handle whose object is already
        // gone gives null.
        if (SceneObject* o = r.get()) destroy(*o);
    }
}

// Entries are nulled, not erased, because a tick loop may be walking the list and the other
// components' stored slots must stay right. The value ~0u means the component is in no such list.
void World::detachComponents(SceneObject& o) {
    for (auto& cp : o.components_) {
        Component& c = *cp;
        for (int l = 0; l < ListCount; ++l)
            if (c.slot_[l] != ~0u) {
                lists_[l][c.slot_[l]] = nullptr;
                c.slot_[l] = ~0u;
                listHoles_ = true;
            }
        if (c.typeSlot_ != ~0u) {
            byType_[c.type_][c.typeSlot_] = nullptr;
            c.typeSlot_ = ~0u;
            listHoles_ = true;
        }
        engine_.scheduler().stopRoutines(c);
    }
}

void World::destroyNow(SceneObject& o, bool runHooks) {
    if (o.destroyed_) return;
    // The objects of a pooled copy wait in its pool for the rest of it, and the copy goes back
    // to the pool with its root, unless play moved one of them out or added to them.
    if (PooledCopy* copy = o.pooled_; copy && !copy->retiring) {
        if (!runHooks || (o.pooledIndex_ == 0 && !whole(*copy)))
            dissolve(*copy);
        else if (o.pooledIndex_ == 0)
            copy->retiring = true;
    }
    const bool parks = o.pooled_ != nullptr;
    // Children go first, so a parent's onDestroy still finds its own components intact. Each
    // leaves the list as it goes; one that a hook moved elsewhere is stepped over.
    auto& kids = o.transform_.children_;
    for (std::size_t i = 0; i < kids.size();) {
        Transform* k = kids[i];
        destroyNow(k->object(), runHooks);
        if (i < kids.size() && kids[i] == k) ++i;
    }

    o.destroyed_ = true;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        bool wasLive = c.live_;
        c.live_ = c.ticking_ = false;
        c.destroyed_ = true;
        if (runHooks && wasLive) c.onDisable();
        if (runHooks && c.created_) c.onDestroy();
    }
    detachComponents(o);
    tagHoles_ |= o.tag_ != Tag::untagged();
    if (Transform* p = o.transform_.parent_) {
        std::erase(p->children_, &o.transform_);
        o.transform_.parent_ = nullptr;
        o.transform_.moved();
    }
    Slot& slot = slots_[o.id_.index];
    if (++slot.generation == 0) slot.generation = 1;
    if (parks)
        park(o, std::move(slot.object));
    else
        graveyard_.push_back(std::move(slot.object));
    freeSlots_.push_back(o.id_.index);
    --liveCount_;
    orderHoles_ = true;
}

void World::destroyAllExceptKept(const std::vector<SceneObject*>& newRoots) {
    // Sorted once: a search of the new roots for each top-level object made big loads quadratic.
    std::vector<SceneObject*> spared(newRoots);
    std::sort(spared.begin(), spared.end());
    for (SceneObject* o : std::vector<SceneObject*>(order_))
        if (!o->destroyed_ && !o->transform_.parent_ && !o->keepAcrossLoads_ &&
            !std::binary_search(spared.begin(), spared.end(), o))
            destroyNow(*o, true);
    flushDestroyed();
    dropPools();
    engine_.scheduler().dropEnded();
}

void World::flushDestroyed() {
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) // hooks may queue more
        if (SceneObject* o = destroyQueue_[i].get()) destroyNow(*o, true);
    destroyQueue_.clear();
    if (orderHoles_) {
        std::erase_if(order_, [](SceneObject* o) { return o->destroyed_; });
        orderHoles_ = false;
    }
    if (listHoles_) {
        for (int l = 0; l < ListCount; ++l) {
            auto& list = lists_[l];
            std::erase(list, nullptr);
            for (std::size_t i = 0; i < list.size(); ++i) list[i]->slot_[l] = std::uint32_t(i);
        }
        for (auto& [type, list] : byType_) {
            std::erase(list, nullptr);
            for (std::size_t i = 0; i < list.size(); ++i) list[i]->typeSlot_ = std::uint32_t(i);
        }
        listHoles_ = false;
    }
    if (tagHoles_) {
        for (auto& same : byTag_) std::erase_if(same, [](const SceneObject* o) { return o->destroyed_; });
        tagHoles_ = false;
    }
    graveyard_.clear();
    returnParked();
}

void World::runStarts() {
    // Index loop: a start may create components that also start in this frame.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        // Tested first, because the component pointer dangles once its object has been freed.
        if (!startQueue_[i].exists()) continue;
        Component& c = *startQueueComponents_[i];
        // A component disabled and enabled again before its start is queued twice; started_ lets
        // only the first entry through.
        if (c.started_ || !c.live_) continue; // started already, or disabled before its turn
        c.started_ = true;
        c.ticking_ = true;
        c.onStart();
    }
    // Components that were disabled before starting start when they are next enabled.
    startQueue_.clear();
    startQueueComponents_.clear();
}

template <class F> void World::forEachTicking(List list, F&& f) {
    auto& v = lists_[list];
    // Index loop and a null test: a tick may add components (they wait for their start)
    // or destroy them at once (their entry becomes null). The component a few places ahead,
    // and the transform of the one after it (read by most ticks), are fetched meanwhile:
    // ten thousand rockets' components each waited for memory in turn.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i + 2 * kAhead < v.size()) __builtin_prefetch(v[i + 2 * kAhead]);
        if (i + kAhead < v.size())
            if (const Component* next = v[i + kAhead]) {
                const char* pose = reinterpret_cast<const char*>(&next->object_->transform_);
                __builtin_prefetch(pose);
                __builtin_prefetch(pose + 64);
            }
        Component* c = v[i];
        if (c && c->ticking_) f(*c);
    }
}

void World::runPhysicsTicks() {
    forEachTicking(Physics, [](Component& c) { c.onPhysicsTick(); });
}
void World::runFrameTicks() {
    forEachTicking(Frame, [](Component& c) { c.onFrame(); });
}
void World::runLateWork() {
    forEachTicking(Late, [](Component& c) { c.onLateFrame(); });
}
void World::runGui(Gui& gui) {
    forEachTicking(GuiPass, [&gui](Component& c) { c.onGui(gui); });
}

void World::deliverContact(SceneObject& o, const Contact& contact) {
    for (std::size_t i = 0; i < o.components_.size() && !o.destroyed_; ++i) {
        Component& c = *o.components_[i];
        // Tests live_ and not ticking_, so a component can receive contacts before its onStart.
        if (c.live_) c.onContact(contact);
    }
}

bool World::findable(const SceneObject& o) {
    return o.activeInHierarchy_ && !o.destroyed_ && !o.dormant_;
}

const std::vector<SceneObject*>& World::taggedWith(TagId tag) const {
    // "Untagged" is kept in no list: it is most objects, and looked up by no one that cares for speed.
    if (tag == Tag::untagged()) return order_;
    static const std::vector<SceneObject*> none;
    return tag < byTag_.size() ? byTag_[tag] : none;
}

SceneObject* World::findWithTag(TagId tag) const {
    for (SceneObject* o : taggedWith(tag))
        if (o->tag_ == tag && findable(*o)) return o;
    return nullptr;
}

void World::findAllWithTag(TagId tag, std::vector<SceneObject*>& out) const {
    out.clear();
    for (SceneObject* o : taggedWith(tag))
        if (o->tag_ == tag && findable(*o)) out.push_back(o);
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    findAllWithTag(Tag::id(tag), out);
    return out;
}

SceneObject* World::findByName(std::string_view name) const {
    for (SceneObject* o : order_)
        if (findable(*o) && o->name_ == name) return o;
    return nullptr;
}

SceneObject* World::findByPath(std::string_view path) const {
    std::size_t slash = path.find('/');
    const PathStep root = parsePathStep(path.substr(0, slash));
    std::size_t seen = 0;
    for (SceneObject* o : order_) {
        if (o->destroyed_ || o->dormant_ || o->transform_.parent_ || o->name_ != root.name) continue;
        // For "Bunker[2]/Door" the first two top-level Bunkers are passed over and the third is
        // searched for Door. If it has none the result is null; no other Bunker is tried.
        if (seen++ != root.index) continue;
        if (slash == std::string_view::npos) return o;
        Transform* t = o->transform_.find(path.substr(slash + 1));
        return t ? &t->object() : nullptr;
    }
    return nullptr;
}

const ComponentType* World::typeOfClass(std::uint32_t classKey) const {
    return engine_.components().findClass(classKey);
}

void World::findComponents(const ComponentType& type, std::vector<Component*>& out) const {
    out.clear();
    for (Component* c : componentsOf(type))
        if (c && findable(c->object())) out.push_back(c);
}

// The shared empty vector lets a class without components return a reference too. The lists may
// hold nulls until the flush, so callers test each entry.
const std::vector<Component*>& World::componentsOf(const ComponentType& type) const {
    static const std::vector<Component*> none;
    auto it = byType_.find(&type);
    return it == byType_.end() ? none : it->second;
}

SceneObject* World::resolve(ObjectId id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object.get() : nullptr;
}

std::string World::namePathOf(const SceneObject& o) const {
    std::string path = o.name_;
    for (Transform* p = o.transform_.parent_; p; p = p->parent_) path = p->object().name_ + "/" + path;
    return path;
}

// Of three siblings named Bunker the last becomes "Bunker[2]" and the first "Bunker[0]", while a
// lone one stays "Bunker". Top-level objects are counted with the same filters and order as in
// findByPath; the two must stay in step for paths to read back.
std::string World::pathOf(const SceneObject& o) const {
    // Each step names the object, with its place among same-named siblings when it has any.
    auto step = [this](const SceneObject& x) {
        std::size_t index = 0, count = 0;
        auto consider = [&](const SceneObject& s) {
            if (s.destroyed_ || s.name_ != x.name_) return;
            if (&s == &x) index = count;
            ++count;
        };
        if (const Transform* p = x.transform_.parent_) {
            for (const Transform* c : p->children_) consider(c->object());
        } else {
            for (const SceneObject* s : order_)
                if (!s->dormant_ && !s->transform_.parent_) consider(*s);
        }
        return count > 1 ? x.name_ + "[" + std::to_string(index) + "]" : x.name_;
    };
    std::string path = step(o);
    for (Transform* p = o.transform_.parent_; p; p = p->parent_) path = step(p->object()) + "/" + path;
    return path;
}

} // namespace engine
