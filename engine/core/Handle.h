#pragma once
// References that may outlive what they name. A handle is a slot index and a generation:
// once the object is destroyed its slot's generation moves on and the handle reads as empty.
// This liveness test is what game code means by "exists".
#include <cstddef>
#include <cstdint>

namespace engine {

class World;
class SceneObject;

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 never names a live object
    constexpr bool operator==(const ObjectId&) const = default;
};

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const SceneObject* object); // NOLINT: a pointer converts to its handle

    SceneObject* get() const;
    bool exists() const { return get() != nullptr; }
    explicit operator bool() const { return exists(); }
    SceneObject* operator->() const { return get(); }
    SceneObject& operator*() const { return *get(); }
    bool operator==(const ObjectRef& o) const { return world_ == o.world_ && id_ == o.id_; }
    void reset() { *this = ObjectRef(); }
    ObjectId id() const { return id_; }

private:
    World* world_ = nullptr;
    ObjectId id_;
};

// A handle to something that lives on a scene object: its transform or one of its components.
// It reads as empty once the object is destroyed (components die only with their object).
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : object_(p ? &p->object() : nullptr), ptr_(p) {} // NOLINT
    Ref(T& p) : Ref(&p) {}                                      // NOLINT

    T* get() const { return object_.exists() ? ptr_ : nullptr; }
    bool exists() const { return get() != nullptr; }
    explicit operator bool() const { return exists(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool operator==(const Ref& o) const { return object_ == o.object_ && ptr_ == o.ptr_; }
    void reset() { *this = Ref(); }
    ObjectRef objectRef() const { return object_; }
    // What it pointed at, whether or not that still exists: for re-aiming copies, never to use.
    const T* unchecked() const { return ptr_; }

private:
    ObjectRef object_;
    T* ptr_ = nullptr;
};

class Transform;
using TransformRef = Ref<Transform>;

} // namespace engine
