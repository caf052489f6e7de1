#pragma once
// The live scene objects: their creation, lifecycle calls, lookups and destruction.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tag.h"

namespace engine {

class Engine;
class Gui;
struct Contact;
struct ObjectDesc;
struct PooledCopy;
struct TemplatePool;

class World {
public:
    explicit World(Engine& engine);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& engine() const { return engine_; }

    // A new, empty, active object; it is live at once.
    SceneObject& createObject(std::string name, Transform* parent = nullptr);
    // A copy of a template at a world position and rotation; its components are created at once.
    // It comes from the template's pool when one is waiting there, reset to the template: as
    // a new copy in every field, hook and handle.
    SceneObject* instantiate(const TemplateRef& templ, Vec3 position, Quat rotation,
                             Transform* parent = nullptr);

    // Destroys the object and its children at the end of the frame; it still exists until then.
    void destroy(SceneObject& object);
    // ... after `delay` seconds of game time.
    void destroy(SceneObject& object, float delay);
    // ... now: it no longer exists when this returns.
    void destroyImmediate(SceneObject& object);

    // Lookups consider active objects only, in creation order, and never objects that a
    // scene load is still building.
    SceneObject* findWithTag(TagId tag) const;
    SceneObject* findWithTag(std::string_view tag) const { return findWithTag(Tag::id(tag)); }
    // Clears `out` and fills it (reuse the vector: no allocation once it is large enough).
    void findAllWithTag(TagId tag, std::vector<SceneObject*>& out) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    SceneObject* findByName(std::string_view name) const;
    // "Root/Child/Grandchild" from a top-level object; inactive objects included (like a
    // path in scene data), objects still being built not. "Name[i]" in any step is the i-th
    // (from 0) of the objects of that name at that level; "Name" alone, the first.
    SceneObject* findByPath(std::string_view path) const;
    // Components of exactly this registered class (or, for a class that is not registered
    // itself, of any class deriving from it) on active objects, in the order they were added.
    template <class T> T* findComponent() const;
    template <class T> void findComponents(std::vector<T*>& out) const;
    // The same for a class known by its registered type alone (a game folder's class that
    // another folder reads through an interface), as fast as through its own list.
    void findComponents(const ComponentType& type, std::vector<Component*>& out) const;

    // Every object that exists, in creation order (inactive ones too).
    const std::vector<SceneObject*>& objects() const { return order_; }
    std::size_t objectCount() const { return liveCount_; }
    SceneObject* resolve(ObjectId id) const;
    // Slash path from the top-level object, as dumps name it; unique, since a step shared by
    // siblings carries its index ("TargetBunker[2]"), and findByPath reads it back.
    std::string pathOf(const SceneObject& object) const;
    // The same in plain names, as scene files name objects (siblings sharing a name share it).
    std::string namePathOf(const SceneObject& object) const;

    // --- Engine side ---------------------------------------------------------------------
    // An object that gets no lifecycle calls until wake(); scene loads build with this.
    SceneObject& buildObject(std::string name, Transform* parent = nullptr);
    // Starts the lifecycle of a built hierarchy (onCreate, onEnable where active).
    void wake(SceneObject& root);
    // The same for all the top-level objects of one load at once.
    void wake(const std::vector<SceneObject*>& roots);
    // Destroys a built hierarchy that never woke (a refused load); no lifecycle calls.
    void discard(SceneObject& root);
    // Scene change: every top-level object not kept across loads, and not one of the new
    // scene's roots, is destroyed now; the template pools go with the scene.
    void destroyAllExceptKept(const std::vector<SceneObject*>& newRoots);

    // Template pools. Each template that the components below `roots` name, and those the
    // templates name in turn, gets `copies` copies made now, for play to take (a loading
    // frame may reach the heap, a frame of play should not). A copy destroyed whole goes back
    // to its pool; one whose objects or components play changed goes like any object. Making
    // them leaves every id in the world as it would be without.
    static constexpr std::size_t kPoolCopies = 8;
    void warmPools(const std::vector<SceneObject*>& roots, std::size_t copies = kPoolCopies);
    // Copies of the template alive now and the most ever at once, and copies made (0 without a pool).
    struct PoolUse {
        std::size_t live = 0, most = 0, made = 0;
    };
    PoolUse poolUse(const TemplateRef& templ) const;
    // Appends the objects of each pool's copy that never ran: what play may bring, for a
    // renderer to prepare while the scene loads.
    void pooledObjects(std::vector<const SceneObject*>& out) const;

    // At the start of each frame: the copies it may make begin again.
    void beginFrame();
    void runStarts();
    void runPhysicsTicks();
    void runFrameTicks();
    void runLateWork();
    void runGui(Gui& gui);
    void runTimedDestroys(double now);
    void deliverContact(SceneObject& object, const Contact& contact);
    // Removes what was destroyed during the frame.
    void flushDestroyed();

    // Called by components and objects when their state changes.
    void attach(SceneObject& object, std::unique_ptr<Component> component, const ComponentType& type);
    void refreshLive(Component& c);
    void refreshActive(SceneObject& object);
    // Gives an object a tag and keeps the lookups by tag up to date.
    void retag(SceneObject& object, TagId tag);
    // Moves on whenever any object's tag changes, for caches of what a tag picks out.
    std::uint64_t tagChanges() const { return tagChanges_; }

private:
    struct Slot {
        std::unique_ptr<SceneObject> object;
        std::uint32_t generation = 1;
    };
    enum List { Physics, Frame, Late, GuiPass, ListCount };

    void wake(SceneObject* const* roots, std::size_t count);
    const ComponentType* typeOfClass(std::uint32_t classKey) const;
    // Within the object limits (one line when not, for a run of refusals).
    bool mayCopy(const TemplateRef& templ);
    std::uint32_t takeSlot();
    void enter(SceneObject& o, Transform* parent);
    void enlist(Component& c);
    SceneObject& allocate(std::string name, Transform* parent);
    // Pools (WorldPools.cpp).
    TemplatePool* poolOf(const TemplateRef& templ);
    PooledCopy* buildCopy(TemplatePool& pool, Transform* parent);
    void unbuild(PooledCopy& copy, std::size_t slotsBefore);
    SceneObject* takeCopy(const TemplateRef& templ, Transform* parent);
    void revive(TemplatePool& pool, PooledCopy& copy, Transform* parent);
    bool whole(const PooledCopy& copy) const;
    void dissolve(PooledCopy& copy);
    void park(SceneObject& member, std::unique_ptr<SceneObject> owned);
    void returnParked();
    void dropPools();
    static bool findable(const SceneObject& o);
    const std::vector<Component*>& componentsOf(const ComponentType& type) const;
    const std::vector<SceneObject*>& taggedWith(TagId tag) const;
    void destroyNow(SceneObject& object, bool runHooks);
    void detachComponents(SceneObject& object);
    template <class F> void forEachTicking(List list, F&& f);

    Engine& engine_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<SceneObject*> order_;
    std::size_t liveCount_ = 0;
    std::vector<Component*> lists_[ListCount];
    bool listHoles_ = false;
    // Every component by its registered class, for lookups; entries of destroyed ones are null until the
    // flush.
    std::unordered_map<const ComponentType*, std::vector<Component*>> byType_;
    std::vector<ObjectRef> startQueue_;
    std::vector<Component*> startQueueComponents_;
    std::vector<ObjectRef> destroyQueue_;
    struct TimedDestroy {
        double due;
        ObjectRef object;
    };
    std::vector<TimedDestroy> timedDestroys_;             // min-heap on due
    std::vector<std::unique_ptr<SceneObject>> graveyard_; // freed at the end of the frame
    std::vector<SceneObject*> waking_;
    std::unordered_map<const ObjectDesc*, std::unique_ptr<TemplatePool>> pools_;
    std::vector<PooledCopy*> parked_; // given back this frame: waiting for the end of it
    bool orderHoles_ = false;
    // The objects of each tag but "Untagged", in creation order, so a lookup by tag reads only
    // its own objects; destroyed ones stay (filtered out) until the flush.
    std::vector<std::vector<SceneObject*>> byTag_;
    bool tagHoles_ = false;
    std::uint64_t nextSerial_ = 0;
    std::size_t copiedThisFrame_ = 0;
    bool refusing_ = false, refusedThisFrame_ = false;
    std::string lastRefusal_;
    std::uint64_t tagChanges_ = 0;
};

// A registered class is found through its own list (no scan of every object); an
// interface or base class through every object's components.
template <class T> T* World::findComponent() const {
    if (const ComponentType* type = typeOfClass(detail::classKey<T>())) {
        for (Component* c : componentsOf(*type))
            if (c && findable(c->object())) return static_cast<T*>(c);
        return nullptr;
    }
    for (SceneObject* o : order_)
        if (findable(*o))
            if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <class T> void World::findComponents(std::vector<T*>& out) const {
    out.clear();
    if (const ComponentType* type = typeOfClass(detail::classKey<T>())) {
        for (Component* c : componentsOf(*type))
            if (c && findable(c->object())) out.push_back(static_cast<T*>(c));
        return;
    }
    for (SceneObject* o : order_)
        if (findable(*o)) o->getComponents<T>(out);
}

} // namespace engine
