// The world's template pools: copies made in play are taken from them and given back.
#include <algorithm>
#include <new>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/KeptBlocks.h"
#include "engine/core/TemplatePool.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneDesc.h"

namespace engine {

PooledCopy::~PooledCopy() {
    for (void* block : spare) blocks::give(block);
}

namespace {

template <class F> void forEachObject(SceneObject& o, F&& f) {
    f(o);
    for (Transform* c : o.transform().children()) forEachObject(c->object(), f);
}

} // namespace

// References of the pristine copy, re-aimed at the same places in another copy.
class PoolCopyMap final : public CopyMap {
public:
    PoolCopyMap(const TemplatePool& pool, const PooledCopy& copy) : pool_(pool), copy_(copy) {}
    SceneObject* object(const ObjectRef& r) const override {
        const std::size_t i = memberOf(r);
        return i < copy_.members.size() ? copy_.members[i] : nullptr;
    }
    Component* component(const ObjectRef& owner, const Component* c) const override {
        const std::size_t i = memberOf(owner);
        if (i >= copy_.members.size()) return nullptr;
        const auto& was = pool_.pristine->members[i]->components();
        for (std::size_t j = 0; j < was.size(); ++j)
            if (was[j].get() == c) return copy_.members[i]->components()[j].get();
        return nullptr;
    }

private:
    std::size_t memberOf(const ObjectRef& r) const {
        const auto& ids = pool_.pristineIds;
        if (r.id().generation == 0) return ids.size();
        return std::size_t(std::find(ids.begin(), ids.end(), r.id()) - ids.begin());
    }
    const TemplatePool& pool_;
    const PooledCopy& copy_;
};

PooledCopy* World::buildCopy(TemplatePool& pool, Transform* parent) {
    SceneObject* root = SceneBuilder::instantiate(*this, pool.templ, parent);
    if (!root) return nullptr;
    auto copy = std::make_unique<PooledCopy>();
    copy->pool = &pool;
    forEachObject(*root, [&](SceneObject& o) {
        o.pooled_ = copy.get();
        o.pooledIndex_ = std::uint32_t(copy->members.size());
        copy->members.push_back(&o);
        for (const auto& c : o.components_) copy->spare.push_back(blocks::take(c->type().size));
    });
    copy->parked.resize(copy->members.size());
    PooledCopy* made = copy.get();
    pool.copies.push_back(std::move(copy));
    pool.idle.reserve(pool.copies.size());
    parked_.reserve(parked_.size() + made->members.size());
    return made;
}

// A copy built only to wait in its pool gives back the slots it took, untouched.
void World::unbuild(PooledCopy& copy, std::size_t slotsBefore) {
    for (std::size_t i = copy.members.size(); i-- > 0;) {
        SceneObject& o = *copy.members[i];
        detachComponents(o);
        if (o.tag_ != Tag::untagged()) std::erase(byTag_[o.tag_], &o);
        const std::uint32_t index = o.id_.index;
        copy.parked[i] = std::move(slots_[index].object);
        if (index >= slotsBefore)
            slots_.pop_back();
        else
            freeSlots_.push_back(index);
        order_.pop_back();
        --liveCount_;
    }
}

TemplatePool* World::poolOf(const TemplateRef& templ) {
    auto [it, made] = pools_.try_emplace(templ.desc());
    if (!made) return it->second.get();
    auto pool = std::make_unique<TemplatePool>();
    pool->templ = templ;
    const std::size_t slotsBefore = slots_.size();
    PooledCopy* pristine = buildCopy(*pool, nullptr);
    if (!pristine) {
        pools_.erase(it);
        return nullptr;
    }
    for (SceneObject* o : pristine->members) {
        pool->pristineIds.push_back(o->id_);
        pool->parentOf.push_back(o->pooledIndex_ == 0 ? 0 : o->transform_.parent_->object().pooledIndex_);
    }
    unbuild(*pristine, slotsBefore);
    pool->pristine = std::move(pool->copies.back());
    pool->copies.pop_back();
    it->second = std::move(pool);
    return it->second.get();
}

void World::warmPools(const std::vector<SceneObject*>& roots, std::size_t copies) {
    std::vector<TemplateRef> named;
    auto collect = [&](SceneObject& o) {
        for (const auto& c : o.components_)
            for (const auto& f : c->type().fields)
                if (const TemplateRef* t = f->templateOf(*c); t && t->exists()) named.push_back(*t);
    };
    for (SceneObject* r : roots) forEachObject(*r, collect);
    // Big templates or many of them: what is past the limit is made when play first copies it.
    const std::size_t limit = engine_.config().limits.pooled;
    std::size_t pooled = 0;
    auto room = [&](const TemplateRef& t) {
        const std::size_t n = t.desc()->copyObjects;
        if (n == 0 || pooled + n > limit) return false;
        pooled += n;
        return true;
    };
    for (std::size_t i = 0; i < named.size(); ++i) {
        const bool known = pools_.count(named[i].desc()) != 0;
        if (!known && !room(named[i])) continue;
        TemplatePool* pool = poolOf(named[i]);
        if (!pool) continue;
        if (!known)
            for (SceneObject* o : pool->pristine->members) collect(*o);
        while (pool->copies.size() < copies && room(named[i])) {
            const std::size_t slotsBefore = slots_.size();
            PooledCopy* copy = buildCopy(*pool, nullptr);
            if (!copy) break;
            unbuild(*copy, slotsBefore);
            pool->idle.push_back(copy);
        }
    }
    // Room for every copy alive at once beside the scene: taking them grows no list of the
    // world nor of its physics.
    std::size_t objects = 0, components = 0, bodies = 0, colliders = 0;
    for (const auto& [desc, pool] : pools_) {
        objects += pool->copies.size() * pool->pristine->members.size();
        components += pool->copies.size() * pool->pristine->spare.size();
        for (SceneObject* o : pool->pristine->members)
            for (const auto& c : o->components_) {
                auto& same = byType_[&c->type()];
                same.reserve(same.size() + pool->copies.size());
                const PhysicsRoom room = physicsRoomOf(*c);
                bodies += room.bodies * pool->copies.size();
                colliders += room.colliders * pool->copies.size();
            }
    }
    engine_.physics().reserve(bodies, colliders);
    objects += order_.size();
    // A copy made in play may go under any object of the scene (a tube, a muzzle): each has room for two.
    for (SceneObject* r : roots)
        forEachObject(
            *r, [](SceneObject& o) { o.transform_.children_.reserve(o.transform_.children_.size() + 2); });
    components += startQueue_.size();
    order_.reserve(objects);
    waking_.reserve(objects);
    slots_.reserve(objects);
    freeSlots_.reserve(objects);
    graveyard_.reserve(objects);
    destroyQueue_.reserve(objects);
    timedDestroys_.reserve(objects);
    for (auto& list : lists_) list.reserve(list.size() + components);
    startQueue_.reserve(components);
    startQueueComponents_.reserve(components);
}

SceneObject* World::takeCopy(const TemplateRef& templ, Transform* parent) {
    TemplatePool* pool = poolOf(templ);
    if (!pool) return nullptr;
    PooledCopy* copy = nullptr;
    if (!pool->idle.empty()) {
        copy = pool->idle.back();
        pool->idle.pop_back();
        revive(*pool, *copy, parent);
    } else if (!(copy = buildCopy(*pool, parent))) {
        return nullptr;
    }
    copy->live = true;
    pool->most = std::max(pool->most, ++pool->live);
    return copy->members.front();
}

// A copy from the pool takes slots as a new copy would, and is reset to the pristine copy:
// objects first (so references can be re-aimed at them), then every component made anew in the
// storage kept for it, with the pristine values in the storage its last life used.
void World::revive(TemplatePool& pool, PooledCopy& copy, Transform* parent) {
    const PooledCopy& was = *pool.pristine;
    for (std::size_t i = 0; i < copy.members.size(); ++i) {
        SceneObject& o = *copy.members[i];
        const SceneObject& p = *was.members[i];
        const std::uint32_t index = takeSlot();
        Slot& slot = slots_[index];
        slot.object = std::move(copy.parked[i]);
        o.id_ = ObjectId{index, slot.generation};
        o.name_ = p.name_;
        o.activeSelf_ = p.activeSelf_;
        o.keepAcrossLoads_ = p.keepAcrossLoads_;
        o.dormant_ = true;
        o.destroyPending_ = o.destroyed_ = false;
        o.transform_.setLocalPosition(p.transform_.localPosition());
        o.transform_.setLocalRotation(p.transform_.localRotation());
        o.transform_.setLocalScale(p.transform_.localScale());
        o.transform_.children_.clear();
        enter(o, i == 0 ? parent : &copy.members[pool.parentOf[i]]->transform_);
        o.tag_ = Tag::untagged(); // it left the lookups by tag when it was given back
        retag(o, p.tag_);
    }
    std::size_t k = 0;
    for (SceneObject* o : copy.members)
        for (auto& c : o->components_) {
            const ComponentType& type = c->type();
            Component* fresh = type.construct(copy.spare[k]);
            copy.spare[k++] = c.release(); // the last life, until its values have moved
            fresh->object_ = o;
            fresh->type_ = &type;
            c.reset(fresh);
        }
    const PoolCopyMap map(pool, copy);
    k = 0;
    for (std::size_t i = 0; i < copy.members.size(); ++i)
        for (std::size_t j = 0; j < copy.members[i]->components_.size(); ++j) {
            Component& fresh = *copy.members[i]->components_[j];
            Component& last = *static_cast<Component*>(copy.spare[k]);
            const Component& pristine = *was.members[i]->components_[j];
            for (const auto& f : fresh.type().fields) f->renew(fresh, last, pristine, map);
            if (fresh.type().reserveStorage) fresh.type().reserveStorage(fresh, &last);
            fresh.enabled_ = pristine.enabled_;
            last.~Component();
            enlist(fresh);
            ++k;
        }
}

// Whether every object of the copy is where the template put it, with its components, or has
// already gone to the pool.
bool World::whole(const PooledCopy& copy) const {
    const TemplatePool& pool = *copy.pool;
    for (std::size_t i = 0; i < copy.members.size(); ++i) {
        const SceneObject& o = *copy.members[i];
        if (copy.parked[i]) continue;
        if (o.components_.size() != pool.pristine->members[i]->components_.size()) return false;
        if (i > 0 && o.transform_.parent_ != &copy.members[pool.parentOf[i]]->transform_) return false;
    }
    return true;
}

// The copy leaves its pool; its objects go on as ordinary ones, and those already given back
// go at the end of the frame as any destroyed object.
void World::dissolve(PooledCopy& copy) {
    for (SceneObject* o : copy.members) o->pooled_ = nullptr;
    for (auto& gone : copy.parked)
        if (gone) graveyard_.push_back(std::move(gone));
    TemplatePool* pool = copy.pool;
    if (!pool) return;
    if (copy.live) --pool->live;
    auto& all = pool->copies;
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.get() == &copy; });
    if (it != all.end()) all.erase(it); // frees the copy
}

void World::park(SceneObject& member, std::unique_ptr<SceneObject> owned) {
    PooledCopy& copy = *member.pooled_;
    copy.parked[member.pooledIndex_] = std::move(owned);
    if (member.pooledIndex_ != 0) return;
    copy.retiring = false;
    copy.live = false;
    --copy.pool->live;
    parked_.push_back(&copy);
}

// At the end of the frame: nothing given back during it is taken again in it.
void World::returnParked() {
    for (PooledCopy* copy : parked_) copy->pool->idle.push_back(copy);
    parked_.clear();
}

void World::dropPools() {
    parked_.clear();
    for (auto& [desc, pool] : pools_)
        for (auto& copy : pool->copies)
            if (copy->live) // kept across the load with what kept it: no longer a pooled copy
                for (SceneObject* o : copy->members) o->pooled_ = nullptr;
    pools_.clear();
}

void World::pooledObjects(std::vector<const SceneObject*>& out) const {
    for (const auto& [desc, pool] : pools_)
        if (pool->pristine)
            out.insert(out.end(), pool->pristine->members.begin(), pool->pristine->members.end());
}

World::PoolUse World::poolUse(const TemplateRef& templ) const {
    auto it = pools_.find(templ.desc());
    if (it == pools_.end()) return {};
    return {it->second->live, it->second->most, it->second->copies.size()};
}

} // namespace engine
