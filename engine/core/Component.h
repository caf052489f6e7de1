#pragma once
// The base of every behaviour attached to a scene object. Override only the hooks you use:
// the registration notices which ones a class defines and calls no others.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/core/KeptBlocks.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Engine;
class Clock;
class Input;
class Random;
class Gui;
class Preferences;
class ComponentType;
struct Contact;
template <class C> class TypeBuilder;

class Component {
public:
    // From kept blocks: components of one class lie side by side in the order they were made,
    // so a frame's tick over ten thousand of them reads memory in order.
    static void* operator new(std::size_t size) { return blocks::take(size); }
    static void operator delete(void* block) { blocks::give(block); }

    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    const ComponentType& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, and its object active in the hierarchy.
    bool activeAndEnabled() const;

    // Lifecycle, in the order the engine calls them (see docs/ARCHITECTURE.md).
    virtual void onCreate() {}                // once, when its object is first active
    virtual void onEnable() {}                // each time it becomes enabled and active
    virtual void onStart() {}                 // once, before its first frame tick
    virtual void onPhysicsTick() {}           // each fixed physics step
    virtual void onFrame() {}                 // each frame tick
    virtual void onLateFrame() {}             // after all frame ticks (camera follow)
    virtual void onGui(Gui&) {}               // each GUI pass, several a frame
    virtual void onContact(const Contact&) {} // first touch of one of its object's colliders
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Delayed calls by operation name, in seconds of game time. A name the component's
    // type does not have schedules nothing. They end with the component.
    void callLater(std::string_view operation, float delay);
    void callRepeating(std::string_view operation, float firstDelay, float period);
    void cancelCalls(std::string_view operation = {});
    // Starts a timed routine; it runs at once up to its first wait.
    void startRoutine(Routine routine);
    // Starts a routine registered under `name`; false if there is none.
    bool startRoutine(std::string_view name);
    void stopRoutines();

    Engine& engine() const;
    World& world() const;
    const Clock& clock() const;
    const Input& input() const;
    Random& random() const;
    // The preferences store of this component's engine.
    Preferences& prefs() const;

private:
    friend class World;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false; // onCreate has run
    bool live_ = false;    // onEnable has run and onDisable not since
    bool started_ = false;
    bool ticking_ = false; // live and started: the one flag the tick loops test
    bool destroyed_ = false;
    std::uint32_t slot_[4] = {~0u, ~0u, ~0u, ~0u}; // positions in the world's hook lists
    std::uint32_t typeSlot_ = ~0u;                 // position in the world's list of its class
};

} // namespace engine

// Inside a class body: its registration (ENGINE_COMPONENT or ENGINE_FIELDS in its source file)
// may name private members, and a derived class's `t.base<Class>()` finds it.
#define ENGINE_FIELDS_FRIEND(Class) friend void engineDescribe(::engine::TypeBuilder<Class>&)
