#pragma once
// A scene object: a name, a tag, an active flag, a transform and components.
// Objects are made and destroyed by the World; game code holds them by ObjectRef.
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/ClassKey.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Tag.h"
#include "engine/core/Transform.h"

namespace engine {

class ComponentType;
struct PooledCopy;

class SceneObject {
public:
    // From kept blocks, side by side in the order they were made (as components).
    static void* operator new(std::size_t size) { return blocks::take(size); }
    static void operator delete(void* block) { blocks::give(block); }

    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return Tag::name(tag_); }
    TagId tagId() const { return tag_; }
    void setTag(std::string_view t);
    bool hasTag(TagId t) const { return tag_ == t; }
    bool hasTag(std::string_view t) const { return tag() == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs onCreate (the first time) and onEnable down the hierarchy; deactivation runs onDisable.
    void setActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    ObjectRef ref() const { return ObjectRef(this); }
    ObjectId id() const { return id_; }
    // Destruction has been requested (it takes effect at the end of the frame) or has happened.
    bool destroyPending() const { return destroyPending_ || destroyed_; }
    // Destroyed: its handles no longer resolve; its memory goes at the end of the frame.
    bool destroyed() const { return destroyed_; }
    // Still being built by a scene load: not part of the scene yet, found by no lookup.
    bool building() const { return dormant_; }

    // Kept when a scene load replaces the current scene. It marks the top-level object: a
    // child survives only with its whole hierarchy.
    void keepAcrossLoads();
    bool keptAcrossLoads() const;

    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (T* t = as<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> void getComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (T* t = as<T>(c.get())) out.push_back(t);
    }
    // This object first, then its descendants depth first; inactive ones only if asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    Component* getComponent(const ComponentType& type) const;

    // A class its engine has not registered is a programming error: the program stops.
    template <class T> T& addComponent();
    Component& addComponent(const ComponentType& type);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the operation `message` with one number on every component of this object that has it.
    // No receiver is no error. Returns how many received it.
    int sendMessage(std::string_view message, double argument = 0);

private:
    friend class World;
    friend class Transform;
    // A class no other derives from is matched by its exact type: a failed dynamic_cast walks the
    // component's whole class tree, and the UI's layout asks every element for a handful of
    // classes each frame (a fifth of a mission frame natively, more in wasm).
    template <class T> static T* as(Component* c) {
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    SceneObject(World& world, ObjectId id, std::string name);
    void onParentChanged();
    const ComponentType& registeredType(std::uint32_t classKey) const;

    World* world_;
    ObjectId id_;
    std::uint64_t serial_ = 0; // creation rank in its world: the order of lookups
    std::string name_;
    TagId tag_ = Tag::untagged();
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool dormant_ = true; // being built: no lifecycle calls until the world wakes it
    bool destroyPending_ = false;
    bool destroyed_ = false;
    bool keepAcrossLoads_ = false;
    // One of a pooled template copy's objects, and which (World's pools).
    PooledCopy* pooled_ = nullptr;
    std::uint32_t pooledIndex_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T& SceneObject::addComponent() {
    return static_cast<T&>(addComponent(registeredType(detail::classKey<T>())));
}

template <class T> T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_.children())
        if (T* t = c->object().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents<T>(out);
    for (Transform* c : transform_.children()) c->object().getComponentsInChildren<T>(out, includeInactive);
}

// Sets a referenced object active or inactive; nothing when there is none (a reference the
// data left empty, or an object since destroyed).
inline void setActive(const ObjectRef& r, bool on) {
    if (SceneObject* o = r.get()) o->setActive(on);
}

} // namespace engine
