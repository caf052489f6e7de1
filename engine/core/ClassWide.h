#pragma once
// Class-wide values of one engine's world: the design's static fields and single-instance
// lookups (a class's flags, "the" ad manager, reused scratch storage) as one value of each
// type per engine, so two engines in one process never share them. A value is made on first
// use, from the engine when it takes one, and goes with its engine, latest made first.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/ClassKey.h"

namespace engine {

class Engine;

class ClassWide {
public:
    ClassWide() = default;
    ClassWide(const ClassWide&) = delete;
    ClassWide& operator=(const ClassWide&) = delete;
    ~ClassWide() { clear(); }

    template <class T> T& get(Engine& engine) {
        const std::uint32_t key = detail::classKey<T>();
        if (key < byKey_.size() && byKey_[key]) return *static_cast<T*>(byKey_[key]);
        std::unique_ptr<T> made;
        if constexpr (std::is_constructible_v<T, Engine&>)
            made = std::make_unique<T>(engine);
        else
            made = std::make_unique<T>();
        keep(key, made.get(), [](void* p) { delete static_cast<T*>(p); });
        return *made.release();
    }

    // Destroys every value, latest first. A destructor that asks for a value again gets a
    // fresh one, destroyed in turn.
    void clear();

private:
    struct Held {
        std::uint32_t key;
        void* value;
        void (*destroy)(void*);
    };
    void keep(std::uint32_t key, void* value, void (*destroy)(void*));

    std::vector<void*> byKey_;
    std::vector<Held> order_;
};

} // namespace engine
